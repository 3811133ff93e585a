// The program's resources: dialog templates, the string, the icons and bitmaps, and the
// version record. RegisterTwinfindResources() hands them to the window layer; it must run
// before the first dialog is created. Raises no notifications.
#pragma once
#include "res/version.h"

void RegisterTwinfindResources();
