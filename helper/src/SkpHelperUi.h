// The helper's window, launch check, request intake and its link to the
// launcher.
#pragma once

#include <windows.h>

#include "SkpSceneReader.h"

namespace pondrel {

// The process-wide scene reader.
SkpSceneReader& TheSceneReader();

// The launcher's window (null until a request has been taken).
HWND LauncherWindow();

// True while the launcher window exists; otherwise aborts the reader first.
bool IsLauncherAlive();

// True when the command line is the launch token, compared without regard
// to case.
bool IsLaunchToken(const char* commandLine);

// The launch check: the token may come as the text after the program name
// (WinMain's command-line argument) or as the whole process command line. A
// launcher that passes the token as the complete command line leaves the
// argument empty, since the runtime takes the first word for the program name.
bool IsLaunchRequest(const char* argumentText, const char* wholeCommandLine);

// Entry of the program; returns the exit code.
int RunHelper(HINSTANCE instance, const char* commandLine, int showCommand);

// Shows a message box; the test build can redirect it to a file.
void ShowHelperMessageBox(const char* text, const char* title);

// Body of the worker thread (argument: the helper window).
DWORD WINAPI ReaderWorkerThread(LPVOID helperWindow);

// Streams the loaded scene to the launcher.
void SendSceneToLauncher(HWND helperWindow);

// The reader's progress sink: turns progress codes into messages.
class LoadCallBack : public SketchUpSceneLoadCallback {
 public:
  explicit LoadCallBack(HWND helperWindow) : m_HelperWindow(helperWindow) {}
  bool Notify(int32_t code, int32_t a, int32_t b, int32_t c) override;

 private:
  HWND m_HelperWindow;
};

}  // namespace pondrel
