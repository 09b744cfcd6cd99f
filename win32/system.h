// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 headers the face uses, included in this one place.
#pragma once

// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
// clang-format on

// Left over from 16-bit Windows: as macros they would rewrite names of the program's own.
#undef near
#undef far
