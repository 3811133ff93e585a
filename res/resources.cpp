// The program's resources handed to the window layer. In: the templates, the string and
// the XPM images. Out: registrations by resource number. Dropped: nothing.
#include "res/twinfind_res.h"

#include "platform/window/resources.h"
#include "res/resource.h"
#include "res/templates.h"

// The images, drawn as XPM text, each with one of twice the size for screens of scale 2.
#include "res/images/file.xpm"
#include "res/images/file_2x.xpm"
#include "res/images/folder.xpm"
#include "res/images/folder_2x.xpm"
#include "res/images/twinfind.xpm"
#include "res/images/twinfind_2x.xpm"

void RegisterTwinfindResources() {
    RegisterTwinfindTemplates();
    RegisterStringResource(IDS_ABOUT_MENU, "&About Twinfind...");
    // Icon 134 is the same image as the application icon, under its own number.
    RegisterIconResource(IDI_MAIN, idi_main_xpm, idi_main_2x_xpm);
    RegisterIconResource(IDI_ABOUT, idi_main_xpm, idi_main_2x_xpm);
    RegisterBitmapResource(IDB_FOLDER, idb_folder_xpm, idb_folder_2x_xpm);
    RegisterBitmapResource(IDB_FILE, idb_file_xpm, idb_file_2x_xpm);
}
