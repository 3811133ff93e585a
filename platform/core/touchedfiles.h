// Handlers that ran, and the files they touched. Every handler a pump dispatches (the
// window's, or a test's stand-in) counts once: that count is the one generation every
// stage of a search reads to learn whether anything ran since it last looked. Most
// handlers touch no file (keys, scrolling, selecting, resizing, painting). One that moves,
// renames or removes files (the trash, a drag whose target moves them) names each path
// here as it goes, and one that may have changed files it cannot name says so; a search
// then forgets what it read of those paths only. What another program does meanwhile is
// no handler's doing, here or on the command line: a search never guards against it, and
// proves identity by reading bytes anyway.
// Paths are kept only while a CTouchedFilesWatch lives (a search runs); the generation
// always counts. The UI thread's alone: a search's reader thread never calls it.
#pragma once
#include <cstdint>
#include <string_view>

// Handlers run so far in this process.
std::uint32_t GetHandlerGeneration();
// A handler is about to run (the pump, at each dispatch other than painting).
void NoteHandlerRan();

// A handler moved, renamed or removed the file at path (its bytes, as the search gave
// them), or changed its content.
void NoteFileTouched(std::string_view path);
// A handler may have changed files it cannot name (a drop target acting on them).
void NoteFilesTouchedAnywhere();

// The last generation in which a handler touched any file, named or not; 0 if none.
std::uint32_t LastTouchGeneration();
// The last generation in which files may have been touched unnamed; 0 if none.
std::uint32_t LastTouchAnywhereGeneration();
// The last generation in which path was named while a watch lived; 0 if none.
std::uint32_t PathTouchGeneration(std::string_view path);

// While one lives, named paths are kept. Scopes nest; the paths go with the last.
class CTouchedFilesWatch {
public:
    CTouchedFilesWatch();
    ~CTouchedFilesWatch();
    CTouchedFilesWatch(const CTouchedFilesWatch&) = delete;
    CTouchedFilesWatch& operator=(const CTouchedFilesWatch&) = delete;
};
