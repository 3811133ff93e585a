// Prints where this program's trash and GLib's user data folder put the user's trash, one
// line each, for the environment it was started in. A process of its own for each
// environment: GLib learns the data folder once per process, so a test asking twice in
// one process (or in a child forked after GLib learnt it) would hear the first answer.
#include <glib.h>

#include <cstdio>

#include "platform/core/trashfolders.h"

int main() {
    std::printf("%s\n%s/Trash\n", UserTrashPath().c_str(), g_get_user_data_dir());
    return 0;
}
