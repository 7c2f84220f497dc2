// Test launcher for Pondrel_x32: starts the helper, sends it a request,
// and writes every message and record it receives, in order, to a log.
//
//   pondrel_launcher --log FILE [--helper EXE] [--cwd DIR] [--args TEXT | --no-args] [--whole-line]
//       [--model PATH] [--folder TEXT] [--set FIELD=VALUE]... [--request-size N]
//       [--close-at TEXT] [--ack-at TEXT] [--unterminated folder|path] [--second-request [--second-model PATH]]
//       [--other-kind] [--no-request]
//       [--wait MS] [--close-after MS] [--accept N] [--cancel-at TEXT] [--vanish-at TEXT] [--timeout MS]
//       [--msgbox-log FILE] [--env NAME=VALUE]... [--sender desktop|none|helper|HANDLE]
//
// --timeout is how long the helper may take to answer and end (default 45000 ms; a loaded
// machine needs the margin).
// --whole-line starts the helper with the token (or --args TEXT) as its
// whole command line, without the program name in front.
//
// Log lines:
//   start-retried N                   the start failed by chance N times first
//   start pid=N
//   window class=C title=T width=W height=H | no-window
//   request-answer R
//   msg NUMBER WPARAM LPARAM          a window message from the helper
//   rec KIND SIZE from=helper|other HEX   a WM_COPYDATA record
//   cancel | vanish                   what the launcher did on --cancel-at / --vanish-at
//   exit CODE | timeout
//   msgbox title=T text=T             from the helper's message box seam (\n, \r escaped)
// --close-after posts WM_CLOSE to the helper that many ms after the request
// unless the helper has answered with done or error by then.
// --close-at posts WM_CLOSE to the helper window; --ack-at sends it
// SKPMSG_FILE_ACCEPTED(1) outside the texture hand-shake.
// --cancel-at, --close-at and --vanish-at act on the first log line that starts with TEXT.
// --second-request sends the request twice; with --second-model the second
// one names that model instead.
// --sender names another window than the launcher's own as the request's
// sender: the desktop window, none (0), the helper's own window or the
// window with the given (decimal) handle.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ProcessStart.h"
#include "SkpProtocol.h"

using namespace pondrel;

namespace {

struct Options {
  std::string Log;
  std::string Helper;
  std::string Cwd;
  std::string Args = kLaunchToken;
  bool NoArgs = false;
  bool WholeLine = false;
  std::string Model;
  std::string Folder;
  std::vector<std::pair<std::string, int>> Sets;
  long RequestSize = -1;
  std::string Unterminated;
  bool SecondRequest = false;
  std::string SecondModel;
  bool OtherKind = false;
  bool NoRequest = false;
  DWORD Wait = 500;
  long CloseAfter = -1;
  long Accept = -1;
  std::string CancelAt;
  std::string VanishAt;
  std::string CloseAt;
  std::string AckAt;
  DWORD Timeout = 45000;
  std::string MessageBoxLog;
  std::vector<std::string> Environment;
  std::string Sender;
};

Options g_Options;
FILE* g_Log = nullptr;
HWND g_HelperWindow = nullptr;
bool g_Finished = false;
bool g_Cancelled = false;
bool g_Closed = false;

void Act(const std::string& line) {
  if (!g_Options.AckAt.empty() && line.rfind(g_Options.AckAt, 0) == 0) {
    std::fputs("ack\n", g_Log);
    std::fflush(g_Log);
    SendMessageA(g_HelperWindow, SKPMSG_FILE_ACCEPTED, 1, 0);
  }
  if (!g_Closed && !g_Options.CloseAt.empty() && line.rfind(g_Options.CloseAt, 0) == 0) {
    g_Closed = true;
    std::fputs("close\n", g_Log);
    std::fflush(g_Log);
    PostMessageA(g_HelperWindow, WM_CLOSE, 0, 0);
  }
  if (!g_Options.VanishAt.empty() && line.rfind(g_Options.VanishAt, 0) == 0) {
    std::fputs("vanish\n", g_Log);
    std::fflush(g_Log);
    ExitProcess(0);
  }
  if (!g_Cancelled && !g_Options.CancelAt.empty() && line.rfind(g_Options.CancelAt, 0) == 0) {
    g_Cancelled = true;
    std::fputs("cancel\n", g_Log);
    std::fflush(g_Log);
    SendMessageA(g_HelperWindow, SKPMSG_CANCEL, 0, 0);
  }
}

void LogLine(const std::string& line) {
  std::fputs(line.c_str(), g_Log);
  std::fputc('\n', g_Log);
  std::fflush(g_Log);
  Act(line);
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

LRESULT CALLBACK LauncherWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA: {
      auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      std::string line = "rec " + std::to_string(copy->dwData) + " " + std::to_string(copy->cbData) +
                         (reinterpret_cast<HWND>(wParam) == g_HelperWindow ? " from=helper " : " from=other ");
      static const char digits[] = "0123456789abcdef";
      const auto* bytes = static_cast<const unsigned char*>(copy->lpData);
      for (DWORD i = 0; i < copy->cbData && bytes != nullptr; ++i) {
        line += digits[bytes[i] >> 4];
        line += digits[bytes[i] & 15];
      }
      LogLine(line);
      return 1;
    }
    case SKPMSG_STATUS:
    case SKPMSG_COUNTS:
    case SKPMSG_ITEM_INDEX:
    case SKPMSG_DONE:
    case SKPMSG_TOTAL:
    case SKPMSG_ERROR:
    case SKPMSG_FILE_READY: {
      LogLine("msg " + std::to_string(message) + " " + std::to_string(static_cast<long long>(wParam)) + " " +
              std::to_string(static_cast<long long>(lParam)));
      if (message == SKPMSG_DONE || message == SKPMSG_ERROR) g_Finished = true;
      if (message == SKPMSG_FILE_READY && g_Options.Accept >= 0)
        SendMessageA(g_HelperWindow, SKPMSG_FILE_ACCEPTED, static_cast<WPARAM>(g_Options.Accept), 0);
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

bool ParseOptions(int argc, char** argv) {
  Options& o = g_Options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string value;
    if (a == "--log") {
      if (!next(o.Log)) return false;
    } else if (a == "--helper") {
      if (!next(o.Helper)) return false;
    } else if (a == "--cwd") {
      if (!next(o.Cwd)) return false;
    } else if (a == "--args") {
      if (!next(o.Args)) return false;
    } else if (a == "--whole-line") {
      o.WholeLine = true;
    } else if (a == "--no-args") {
      o.NoArgs = true;
    } else if (a == "--model") {
      if (!next(o.Model)) return false;
    } else if (a == "--folder") {
      if (!next(o.Folder)) return false;
    } else if (a == "--set") {
      if (!next(value)) return false;
      size_t eq = value.find('=');
      if (eq == std::string::npos) return false;
      o.Sets.push_back({value.substr(0, eq), std::atoi(value.c_str() + eq + 1)});
    } else if (a == "--request-size") {
      if (!next(value)) return false;
      o.RequestSize = std::atol(value.c_str());
    } else if (a == "--unterminated") {
      if (!next(o.Unterminated)) return false;
    } else if (a == "--second-request") {
      o.SecondRequest = true;
    } else if (a == "--second-model") {
      if (!next(o.SecondModel)) return false;
    } else if (a == "--other-kind") {
      o.OtherKind = true;
    } else if (a == "--no-request") {
      o.NoRequest = true;
    } else if (a == "--wait") {
      if (!next(value)) return false;
      o.Wait = static_cast<DWORD>(std::atol(value.c_str()));
    } else if (a == "--close-after") {
      if (!next(value)) return false;
      o.CloseAfter = std::atol(value.c_str());
    } else if (a == "--accept") {
      if (!next(value)) return false;
      o.Accept = std::atol(value.c_str());
    } else if (a == "--cancel-at") {
      if (!next(o.CancelAt)) return false;
    } else if (a == "--ack-at") {
      if (!next(o.AckAt)) return false;
    } else if (a == "--close-at") {
      if (!next(o.CloseAt)) return false;
    } else if (a == "--vanish-at") {
      if (!next(o.VanishAt)) return false;
    } else if (a == "--timeout") {
      if (!next(value)) return false;
      o.Timeout = static_cast<DWORD>(std::atol(value.c_str()));
    } else if (a == "--env") {
      if (!next(value) || value.find('=') == std::string::npos) return false;
      o.Environment.push_back(value);
    } else if (a == "--sender") {
      if (!next(o.Sender)) return false;
    } else if (a == "--msgbox-log") {
      if (!next(o.MessageBoxLog)) return false;
    } else {
      return false;
    }
  }
  return !o.Log.empty();
}

std::vector<char> BuildRequest() {
  const Options& o = g_Options;
  SkpRequestRecord record{};
  record.KeepOwnLayer = 1;
  record.ReadViews = 1;
  record.InheritParentLayer = 1;
  record.ReadEdges = 1;
  record.TextureCoordinates = 1;
  record.ReadMaterials = 1;
  record.TextureFiles = 1;
  record.ReadPoints = 1;
  record.MeshPerMaterialPair = 1;
  struct Field {
    const char* Name;
    int32_t* Value;
  } fields[] = {{"SkipHidden", &record.SkipHidden},
                {"KeepOwnLayer", &record.KeepOwnLayer},
                {"ReadViews", &record.ReadViews},
                {"TwoSided", &record.TwoSided},
                {"InheritParentLayer", &record.InheritParentLayer},
                {"ReadEdges", &record.ReadEdges},
                {"TextureCoordinates", &record.TextureCoordinates},
                {"ReadMaterials", &record.ReadMaterials},
                {"TextureFiles", &record.TextureFiles},
                {"ReadPoints", &record.ReadPoints},
                {"MeshPerMaterialPair", &record.MeshPerMaterialPair}};
  for (const auto& [name, value] : o.Sets) {
    for (Field& field : fields) {
      if (name == field.Name) *field.Value = value;
    }
  }
  std::strncpy(record.TextureFolder, o.Folder.c_str(), kPathSize - 1);
  std::strncpy(record.ModelPath, o.Model.c_str(), kPathSize - 1);
  if (o.Unterminated == "folder") std::memset(record.TextureFolder, 'f', kPathSize);
  if (o.Unterminated == "path") std::memset(record.ModelPath, 'p', kPathSize);
  size_t size = kRequestFixedSize + std::strlen(record.ModelPath) + 1;
  if (o.Unterminated == "path") size = kRequestFixedSize + kPathSize;
  if (o.RequestSize >= 0) size = static_cast<size_t>(o.RequestSize);
  std::vector<char> bytes(size > sizeof record ? size : sizeof record, 'z');
  std::memcpy(bytes.data(), &record, sizeof record);
  bytes.resize(size);
  return bytes;
}

HWND FindHelperWindow(DWORD pid) {
  HWND window = nullptr;
  while ((window = FindWindowExA(nullptr, window, kWindowClassName, nullptr)) != nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == pid) return window;
  }
  return nullptr;
}

// Pumps messages until the helper process ends, *stop becomes true or the
// deadline passes. Returns false on timeout.
bool Pump(HANDLE process, DWORD deadline, const bool* stop) {
  for (;;) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (stop != nullptr && *stop) return true;
    DWORD now = GetTickCount();
    if (static_cast<LONG>(deadline - now) <= 0) return false;
    DWORD result = MsgWaitForMultipleObjects(1, &process, FALSE, deadline - now, QS_ALLINPUT);
    if (result == WAIT_OBJECT_0) {
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      return true;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!ParseOptions(argc, argv)) {
    std::fprintf(stderr, "usage: see the head of TestLauncher.cpp\n");
    return 2;
  }
  Options& o = g_Options;
  g_Log = std::fopen(o.Log.c_str(), "wb");
  if (g_Log == nullptr) return 2;
  if (o.Helper.empty()) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string dir = self;
    dir.resize(dir.find_last_of("\\/") + 1);
    o.Helper = dir + "Pondrel_x32.exe";
  }

  WNDCLASSA wc{};
  wc.lpfnWndProc = LauncherWndProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "PondrelTestLauncher";
  RegisterClassA(&wc);
  HWND self = CreateWindowA("PondrelTestLauncher", "launcher", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                            wc.hInstance, nullptr);
  if (self == nullptr) return 2;

  if (!o.MessageBoxLog.empty()) {
    DeleteFileA(o.MessageBoxLog.c_str());
    SetEnvironmentVariableA("PONDREL_MESSAGE_BOX_LOG", o.MessageBoxLog.c_str());
  }
  for (const std::string& setting : o.Environment) {
    size_t eq = setting.find('=');
    SetEnvironmentVariableA(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str());
  }
  // The token stands after the program name, or (--whole-line) is the whole
  // command line of the new process.
  std::string commandLine = o.WholeLine ? o.Args : "\"" + o.Helper + "\"";
  if (!o.NoArgs && !o.WholeLine) commandLine += " " + o.Args;
  PROCESS_INFORMATION process{};
  int retries = 0;
  bool started = StartProcessRetrying(o.Helper, commandLine, o.Cwd.empty() ? nullptr : o.Cwd.c_str(), process,
                                      retries);
  if (retries != 0) LogLine("start-retried " + std::to_string(retries));
  if (!started) {
    LogLine("create-failed " + std::to_string(GetLastError()));
    return 3;
  }
  CloseHandle(process.hThread);
  LogLine("start pid=" + std::to_string(process.dwProcessId));
  DWORD deadline = GetTickCount() + o.Timeout;

  while (g_HelperWindow == nullptr) {
    g_HelperWindow = FindHelperWindow(process.dwProcessId);
    if (g_HelperWindow != nullptr) break;
    if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) break;
    if (static_cast<LONG>(deadline - GetTickCount()) <= 0) break;
  }
  if (g_HelperWindow != nullptr) {
    char className[128] = "", title[128] = "";
    GetClassNameA(g_HelperWindow, className, sizeof className);
    GetWindowTextA(g_HelperWindow, title, sizeof title);
    RECT rect{};
    GetWindowRect(g_HelperWindow, &rect);
    LogLine(std::string("window class=") + className + " title=" + title +
            " width=" + std::to_string(rect.right - rect.left) + " height=" + std::to_string(rect.bottom - rect.top));

    HWND sender = self;
    if (o.Sender == "desktop")
      sender = GetDesktopWindow();
    else if (o.Sender == "none")
      sender = nullptr;
    else if (o.Sender == "helper")
      sender = g_HelperWindow;
    else if (!o.Sender.empty())
      sender = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(o.Sender.c_str(), nullptr, 10)));
    auto send = [&](uint32_t kind, std::vector<char>& bytes) {
      COPYDATASTRUCT copy{};
      copy.dwData = kind;
      copy.cbData = static_cast<DWORD>(bytes.size());
      copy.lpData = bytes.data();
      LRESULT answer =
          SendMessageA(g_HelperWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&copy));
      LogLine("request-answer " + std::to_string(static_cast<long long>(answer)));
    };
    if (o.OtherKind) {
      std::vector<char> other(16, 0);
      send(SKPCD_SHADOW_INFO, other);
    }
    if (!o.NoRequest) {
      std::vector<char> request = BuildRequest();
      send(SKPCD_REQUEST, request);
      if (o.SecondRequest) {
        if (!o.SecondModel.empty()) {
          o.Model = o.SecondModel;
          request = BuildRequest();
        }
        send(SKPCD_REQUEST, request);
      }
      if (o.CloseAfter >= 0) {
        // A refused request: nothing may come back; then close the helper.
        Pump(process.hProcess, GetTickCount() + static_cast<DWORD>(o.CloseAfter), &g_Finished);
        PostMessageA(g_HelperWindow, WM_CLOSE, 0, 0);
      } else if (!Pump(process.hProcess, deadline, &g_Finished)) {
        LogLine("timeout");
      }
    } else {
      Pump(process.hProcess, GetTickCount() + o.Wait, &g_Finished);
      PostMessageA(g_HelperWindow, WM_CLOSE, 0, 0);
    }
  } else {
    LogLine("no-window");
  }

  if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0 && !Pump(process.hProcess, deadline, nullptr)) {
    LogLine("timeout");
    TerminateProcess(process.hProcess, 99);
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  LogLine("exit " + std::to_string(code));
  CloseHandle(process.hProcess);

  if (!o.MessageBoxLog.empty()) {
    if (FILE* boxes = std::fopen(o.MessageBoxLog.c_str(), "rb")) {
      std::string content;
      char buffer[512];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, boxes)) > 0) content.append(buffer, n);
      std::fclose(boxes);
      size_t at = 0;
      while (at < content.size()) {
        size_t titleEnd = content.find('\0', at);
        if (titleEnd == std::string::npos) break;
        size_t textEnd = content.find('\0', titleEnd + 1);
        if (textEnd == std::string::npos) break;
        LogLine("msgbox title=" + Escape(content.substr(at, titleEnd - at)) +
                " text=" + Escape(content.substr(titleEnd + 1, textEnd - titleEnd - 1)));
        at = textEnd + 1;
      }
    }
  }
  std::fclose(g_Log);
  return 0;
}
