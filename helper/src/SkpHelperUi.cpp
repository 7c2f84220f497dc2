// Program start, window, launch check and request intake.
#include "SkpHelperUi.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SkpResources.h"

// After windows.h.
#include <tlhelp32.h>

namespace pondrel {

LRESULT CALLBACK HelperWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

constexpr int kWindowWidth = 200;
constexpr int kWindowHeight = 20;
constexpr DWORD kWorkerExitWaitMs = 10000;

std::atomic<HWND> g_LauncherWindow{nullptr};
HINSTANCE g_Instance = nullptr;
bool g_RequestTaken = false;  // window thread only
bool g_LoadStarted = false;   // window thread only
LoadCallBack* g_Callback = nullptr;
HANDLE g_Worker = nullptr;  // window thread only
DWORD g_ParentProcess = 0;  // the process that started this one; 0 when unknown

DWORD FindParentProcess() {
  DWORD self = GetCurrentProcessId(), parent = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == self) {
      parent = entry.th32ParentProcessID;
      break;
    }
  }
  CloseHandle(snapshot);
  return parent;
}

// The launcher starts this program and sends the request from its own
// window: a sender that is no window of the starting process is refused, or
// the scene would go to whatever window the sender named.
bool IsLauncherWindow(HWND sender) {
  DWORD owner = 0;
  if (sender == nullptr || !IsWindow(sender) || GetWindowThreadProcessId(sender, &owner) == 0) return false;
  return owner != 0 && owner == g_ParentProcess;
}

void RegisterHelperWindowClass(HINSTANCE instance, const char* className) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = HelperWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_PONDREL_LARGE));
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszMenuName = MAKEINTRESOURCEA(IDM_PONDREL_MENU);
  wc.lpszClassName = className;
  wc.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_PONDREL_SMALL));
  RegisterClassExA(&wc);
}

BOOL CreateHelperWindow(HINSTANCE instance, int showCommand, const char* className, const char* title) {
  g_Instance = instance;
  HWND window = CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW, 0, 0, kWindowWidth, kWindowHeight, nullptr,
                                nullptr, instance, nullptr);
  if (window == nullptr) return FALSE;
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  return TRUE;
}

void OnRequestCopyData(HWND helperWindow, HWND sender, const COPYDATASTRUCT* data) {
  if (data == nullptr || data->dwData != SKPCD_REQUEST) return;
  // One request per process: a second one would start a second worker.
  if (g_RequestTaken) return;
  if (!IsLauncherWindow(sender)) return;
  if (!CopyRequestRecord(data->lpData, data->cbData, TheSceneReader().Settings)) return;
  g_RequestTaken = true;
  g_LauncherWindow.store(sender);
  PostMessageA(helperWindow, SKPMSG_START, 0, 0);
}

void StartLoad(HWND helperWindow) {
  // Only the start that the taken request posted is served.
  if (!g_RequestTaken || g_LoadStarted) return;
  g_LoadStarted = true;
  SkpSceneReader& reader = TheSceneReader();
  reader.Application = LoadSketchUpSdk();
  g_Callback = new LoadCallBack(helperWindow);
  reader.ProgressSink = g_Callback;
  HANDLE thread = CreateThread(nullptr, 0, ReaderWorkerThread, helperWindow, 0, nullptr);
  if (thread == nullptr) {
    PostMessageA(LauncherWindow(), SKPMSG_ERROR, SKPERR_NO_THREAD, 0);
    PostMessageA(helperWindow, WM_CLOSE, 0, 0);
  } else {
    g_Worker = thread;
  }
  SetTimer(helperWindow, SKP_LIVENESS_TIMER, kLivenessPeriodMs, nullptr);
}

}  // namespace

LRESULT CALLBACK HelperWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA:
      OnRequestCopyData(window, reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      return 1;
    case SKPMSG_START:
      StartLoad(window);
      return 0;
    case SKPMSG_CANCEL:
      KillTimer(window, SKP_LIVENESS_TIMER);
      TheSceneReader().Abort();
      return 0;
    case SKPMSG_FILE_ACCEPTED:
      if (wParam != 0) TheSceneReader().AcknowledgeCurrentItem();
      return 0;
    case WM_TIMER:
      if (wParam == SKP_LIVENESS_TIMER && !IsLauncherAlive()) KillTimer(window, SKP_LIVENESS_TIMER);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_GETMINMAXINFO: {
      // The default minimum tracking size would make the window taller than
      // the 200 by 20 pixels it is created with.
      LRESULT result = DefWindowProcA(window, message, wParam, lParam);
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      if (info->ptMinTrackSize.x > kWindowWidth) info->ptMinTrackSize.x = kWindowWidth;
      if (info->ptMinTrackSize.y > kWindowHeight) info->ptMinTrackSize.y = kWindowHeight;
      return result;
    }
    case WM_DESTROY:
      KillTimer(window, SKP_LIVENESS_TIMER);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

SkpSceneReader& TheSceneReader() {
  static SkpSceneReader reader;
  return reader;
}

HWND LauncherWindow() { return g_LauncherWindow.load(); }

bool IsLauncherAlive() {
  HWND launcher = LauncherWindow();
  if (launcher != nullptr && IsWindow(launcher)) return true;
  TheSceneReader().Abort();
  return false;
}

bool IsLaunchToken(const char* commandLine) {
  return commandLine != nullptr && SkpEqualNoCase(commandLine, kLaunchToken);
}

bool IsLaunchRequest(const char* argumentText, const char* wholeCommandLine) {
  return IsLaunchToken(argumentText) || IsLaunchToken(wholeCommandLine);
}

void ShowHelperMessageBox(const char* text, const char* title) {
#ifdef PONDREL_TEST_SEAMS
  // Test seam: the test launcher names a file that receives the box's title
  // and text instead of a window that nobody can click.
  if (const char* log = std::getenv("PONDREL_MESSAGE_BOX_LOG"); log != nullptr && *log != '\0') {
    if (FILE* file = std::fopen(log, "ab")) {
      std::fwrite(title, 1, std::strlen(title) + 1, file);
      std::fwrite(text, 1, std::strlen(text) + 1, file);
      std::fclose(file);
      return;
    }
  }
#endif
  MessageBoxA(nullptr, text, title, MB_OK);
}

int RunHelper(HINSTANCE instance, const char* commandLine, int showCommand) {
  char title[100] = "";
  char className[100] = "";
  if (LoadStringA(instance, IDS_PONDREL_TITLE, title, sizeof title) <= 0) lstrcpynA(title, kWindowTitle, sizeof title);
  if (LoadStringA(instance, IDS_PONDREL_CLASS, className, sizeof className) <= 0)
    lstrcpynA(className, kWindowClassName, sizeof className);
  RegisterHelperWindowClass(instance, className);
  if (!IsLaunchRequest(commandLine, GetCommandLineA())) return 0;
  g_ParentProcess = FindParentProcess();
  if (!CreateHelperWindow(instance, showCommand, className, title)) return 0;
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  int exitCode = static_cast<int>(message.wParam);
  if (g_Worker != nullptr) {
    // The window can be closed from outside while the worker still runs: the
    // reader it uses must outlive it.
    TheSceneReader().Abort();
    if (WaitForSingleObject(g_Worker, kWorkerExitWaitMs) != WAIT_OBJECT_0) ExitProcess(static_cast<UINT>(exitCode));
    CloseHandle(g_Worker);
  }
  return exitCode;
}

}  // namespace pondrel
