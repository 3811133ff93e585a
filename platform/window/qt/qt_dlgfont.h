// The font of a dialog template, by the face and size it names, as Qt's font; the dialog
// units of a template (dlgtemplate.h) are measured in it. Raises no notifications.
#pragma once
#include <QFont>
#include <QString>

// The face named at nPoints (8 when not above 0). A missing Windows sans-serif face is
// stood in for by an installed face with its widths (Liberation Sans, Arimo; "MS Sans
// Serif" at 15/16 of its size), else, like any other missing face, by the system's
// sans-serif at the same size.
QFont DialogFont(const char* pszFace, int nPoints);
// The same choice, with pfnInstalled telling which faces are here.
QFont ChooseDialogFont(const char* pszFace, int nPoints, bool (*pfnInstalled)(const QString& family));
