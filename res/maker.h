// The maker: its name, the years of the ownership notice and its web site, the one
// address the About and Welcome steps open and the dialogs show.
#pragma once

#define MAKER_NAME "Quorvel Software, Inc."
#define MAKER_SITE "https://www.quorvel.example/"
#define OWNERSHIP_YEARS "1999-2001"
