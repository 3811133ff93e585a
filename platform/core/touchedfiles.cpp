// The handler generation and the paths handlers touched: a counter, and a hash map from
// path to the generation it was last named in.
#include "platform/core/touchedfiles.h"

#include <string>
#include <unordered_map>

namespace {

std::uint32_t g_nGeneration = 0;
std::uint32_t g_nLastTouch = 0;
std::uint32_t g_nLastAnywhere = 0;
int g_nWatches = 0;

std::unordered_map<std::string, std::uint32_t>& Touched() {
    static std::unordered_map<std::string, std::uint32_t> touched;
    return touched;
}

}  // namespace

std::uint32_t GetHandlerGeneration() { return g_nGeneration; }

void NoteHandlerRan() { ++g_nGeneration; }

void NoteFileTouched(std::string_view path) {
    g_nLastTouch = g_nGeneration;
    if (g_nWatches) Touched()[std::string(path)] = g_nGeneration;
}

void NoteFilesTouchedAnywhere() { g_nLastTouch = g_nLastAnywhere = g_nGeneration; }

std::uint32_t LastTouchGeneration() { return g_nLastTouch; }

std::uint32_t LastTouchAnywhereGeneration() { return g_nLastAnywhere; }

std::uint32_t PathTouchGeneration(std::string_view path) {
    const auto& touched = Touched();
    if (touched.empty()) return 0;
    const auto it = touched.find(std::string(path));
    return it == touched.end() ? 0 : it->second;
}

CTouchedFilesWatch::CTouchedFilesWatch() { ++g_nWatches; }

CTouchedFilesWatch::~CTouchedFilesWatch() {
    if (--g_nWatches == 0) Touched().clear();
}
