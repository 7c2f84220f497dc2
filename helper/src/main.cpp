// Pondrel_x32: reads one SketchUp model for its launcher.
#include <windows.h>

#include "SkpHelperUi.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  return pondrel::RunHelper(instance, commandLine, showCommand);
}
