// Imports uxtheme.dll by name, as the programs once did: the end-to-end test runs it beside
// the planted libraries to show that a plant there is loaded when a program lets it.
#include <windows.h>
#include <uxtheme.h>

int wmain() { return IsAppThemed() ? 0 : 0; }
