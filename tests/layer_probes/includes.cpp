// Compiled against one layer's include path (tests/CMakeLists.txt, twinfind_layer_probe),
// naming PROBE_HEADER: one of the layer's own headers, which must build, or a header of a
// layer it does not link, which must not be found.
#include PROBE_HEADER

int LayerProbe() { return 0; }
