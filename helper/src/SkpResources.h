// Resource identifiers of Pondrel_x32.
#pragma once

#define IDS_PONDREL_TITLE 103
#define IDI_PONDREL_LARGE 107
#define IDI_PONDREL_SMALL 108
#define IDS_PONDREL_CLASS 109
#define IDM_PONDREL_MENU 109  // named by the window class; there is no menu resource
