/*
 * Resolves the chafa and GLib functions by name from libchafa.so.0 at first use. Load fills each
 * ChafaLibrary pointer through Find, and the && chain stops at the first missing name. A failed
 * load therefore leaves the later pointers null, and LoadChafa returns nullptr. The library handle
 * is never closed, so the resolved pointers stay valid for the whole run.
 */
#include "zeb/platform/chafa_library.h"

#include <dlfcn.h>

namespace zeb::platform {

namespace {

constexpr const char* kLibraryName = "libchafa.so.0";

// The function-pointer type comes from the member passed by reference; the result is false when
// dlsym yields null.
template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

bool Load(ChafaLibrary& c) {
  // RTLD_NOW binds all of the library's references at open, so an unresolvable one fails here
  // rather than at a first call. RTLD_LOCAL keeps its symbols out of later global lookups.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  // The GLib functions come from chafa's own dependency, found through it.
  return Find(library, "g_get_environ", c.GetEnviron) && Find(library, "g_strfreev", c.StrFreeV) &&
         Find(library, "g_string_free", c.StringFree) &&
         Find(library, "chafa_term_db_get_default", c.TermDbGetDefault) &&
         Find(library, "chafa_term_db_detect", c.TermDbDetect) &&
         Find(library, "chafa_term_db_get_fallback_info", c.TermDbGetFallbackInfo) &&
         Find(library, "chafa_term_info_copy", c.TermInfoCopy) &&
         Find(library, "chafa_term_info_supplement", c.TermInfoSupplement) &&
         Find(library, "chafa_term_info_have_seq", c.TermInfoHaveSeq) &&
         Find(library, "chafa_term_info_unref", c.TermInfoUnref) &&
         Find(library, "chafa_symbol_map_new", c.SymbolMapNew) &&
         Find(library, "chafa_symbol_map_add_by_tags", c.SymbolMapAddByTags) &&
         Find(library, "chafa_symbol_map_unref", c.SymbolMapUnref) &&
         Find(library, "chafa_canvas_config_new", c.CanvasConfigNew) &&
         Find(library, "chafa_canvas_config_set_geometry", c.CanvasConfigSetGeometry) &&
         Find(library, "chafa_canvas_config_set_cell_geometry", c.CanvasConfigSetCellGeometry) &&
         Find(library, "chafa_canvas_config_set_pixel_mode", c.CanvasConfigSetPixelMode) &&
         Find(library, "chafa_canvas_config_set_symbol_map", c.CanvasConfigSetSymbolMap) &&
         Find(library, "chafa_canvas_config_set_canvas_mode", c.CanvasConfigSetCanvasMode) &&
         Find(library, "chafa_canvas_config_unref", c.CanvasConfigUnref) &&
         Find(library, "chafa_canvas_new", c.CanvasNew) &&
         Find(library, "chafa_canvas_draw_all_pixels", c.CanvasDrawAllPixels) &&
         Find(library, "chafa_canvas_print", c.CanvasPrint) && Find(library, "chafa_canvas_unref", c.CanvasUnref);
}

}  // namespace

const ChafaLibrary* LoadChafa() {
  static ChafaLibrary chafa{};
  // Initialised once, thread-safe under C++ rules for function-local statics; a failed load is not
  // tried again.
  static const bool loaded = Load(chafa);
  return loaded ? &chafa : nullptr;
}

}  // namespace zeb::platform
