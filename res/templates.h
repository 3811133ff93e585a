// The dialog templates and the texts of the About, Welcome and Instructions dialogs that
// name the maker. Raises no notifications.
#pragma once
#include "res/maker.h"

// The compiler joins neighbouring literals, so the macros used here must expand to string
// literals; a variable would not compile. The result has three lines, which the 25-unit-high
// control in About just holds.
#define ABOUT_OWNERSHIP_TEXT "Copyright (C) " OWNERSHIP_YEARS "\n" MAKER_NAME "\nAll rights reserved."
#define ABOUT_WARRANTY_TEXT                                           \
    "THIS PROGRAM IS PROVIDED AS IS, WITHOUT WARRANTY OF ANY KIND.\n" \
    "YOU BEAR THE ENTIRE RISK OF USING IT."
#define ABOUT_GRANT_TEXT                                                           \
    "You may install and use this program without limitation, on any equipment.\n" \
    "Free of charge, you may give copies of it to others,\n"                       \
    "and offer it for download on public networks."
// The maker's name is spelled out in capitals because the preprocessor cannot change the case of
// MAKER_NAME. Renaming the maker means editing this text as well as res/maker.h.
#define ABOUT_LIABILITY_TEXT                                                          \
    "IN NO EVENT SHALL QUORVEL SOFTWARE, INC. BE LIABLE FOR ANY SPECIAL, INDIRECT,\n" \
    "INCIDENTAL OR CONSEQUENTIAL DAMAGES ARISING OUT OF THE USE OF THIS PROGRAM,\n"   \
    "EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGES."
#define WELCOME_COURTESY_TEXT "This software is provided courtesy of\n" MAKER_NAME "\n" MAKER_SITE
#define INSTRUCTIONS_MAKER_TEXT MAKER_NAME "\n" MAKER_SITE

void RegisterTwinfindTemplates();
