// The win32 toolkit backend and dialogs, for the program entry to install. This header
// includes no Windows header; the backend's own files do.
//
//   ui::InstallBackend(ui::win32::MakeWin32Backend());
//   ui::InstallDialogs(ui::win32::MakeWin32Dialogs());
//
// The backend gives every control a real window: forms, panels, pages, labels, pictures
// and the gradient panel are windows of the toolkit's own class painted with GDI (one
// paint function serves WM_PAINT and WM_PRINTCLIENT); buttons, radio buttons, check boxes,
// the memo, the directory edit's field and button, the list view and the progress bar are
// the standard and common controls (comctl32 version 6, through the application manifest
// that the toolkit's resource file embeds in each program). Fonts are made by face name;
// a face the system lacks is replaced by the system's message font face.
#pragma once

#include <memory>

#include "ui/Backend.h"
#include "ui/Dialogs.h"

namespace tarnwick::ui::win32 {

std::unique_ptr<Backend> MakeWin32Backend();

// Message boxes and the input box are small dialog windows of class #32770 made from an
// in-memory template: the message text is the static control with id 65535 and each button
// has the id of its ModalResult (OK 1, Cancel 2, Yes 6, No 7, All 8). Yes, or OK, is the
// default button; Escape answers Cancel where there is one, else No, else OK. The input
// box's field has id 100. ShowMessage and ShowException use MessageBoxA with the
// application's title (the latter with the stop icon); SelectDirectory uses
// SHBrowseForFolderA.
std::unique_ptr<Dialogs> MakeWin32Dialogs();

// Ids of the controls in the toolkit's dialogs.
inline constexpr int kDialogTextId = 65535;
inline constexpr int kInputFieldId = 100;

}  // namespace tarnwick::ui::win32
