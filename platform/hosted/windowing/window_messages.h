// Windows constants that the stand-in's own parts pass between them (dialog
// codes, key and mouse flags, the button type mask); the program uses none,
// so they are not part of win32.h.
#ifndef MARLUN_HOSTED_WINDOWING_WINDOW_MESSAGES_H
#define MARLUN_HOSTED_WINDOWING_WINDOW_MESSAGES_H

#include "win32.h"

#define DM_GETDEFID (WM_USER + 0)
#define DC_HASDEFID 0x534B
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000
#define MK_LBUTTON 0x0001
#define BS_TYPEMASK 0x0000000FL
#define VK_F10 0x79

// The flags of a key message's high word (bits 16 to 31 of its lParam).
#define KF_ALTDOWN 0x2000
#define KF_REPEAT 0x4000
#define KF_UP 0x8000

#endif
