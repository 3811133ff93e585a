// The font of a dialog template, as Qt's font (defined in dlgtemplate.cpp beside the
// dialog units it gives). Raises no notifications.
#pragma once
#include <QFont>
#include <QString>

#include "platform/window/dlgtemplate.h"

// The template's font. A missing Windows sans-serif face is stood in for by an installed
// face with its widths (Liberation Sans, Arimo; "MS Sans Serif" at 15/16 of its size),
// else, like any other missing face, by the system's sans-serif at the template's size.
QFont DialogFont(const DialogTemplate& tmpl);
// The same choice for a face and size, with pfnInstalled telling which faces are here.
QFont ChooseDialogFont(const char* pszFace, int nPoints, bool (*pfnInstalled)(const QString& family));
