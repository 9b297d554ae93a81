// The functions of chafa (and the three of GLib it hands back data in) that
// pictures are drawn with, looked up at run time in the shared library.
// Linked in, chafa and GLib would run their constructors and fault in their
// pages at every start, the help and the batch runs included; opened here,
// they cost only the runs that show a picture.
#pragma once

#include <chafa.h>

namespace zeb::platform {

struct ChafaLibrary {
  decltype(&g_get_environ) GetEnviron;
  decltype(&g_strfreev) StrFreeV;
  gchar* (*StringFree)(GString* string, gboolean freeSegment);
  decltype(&chafa_term_db_get_default) TermDbGetDefault;
  decltype(&chafa_term_db_detect) TermDbDetect;
  decltype(&chafa_term_db_get_fallback_info) TermDbGetFallbackInfo;
  decltype(&chafa_term_info_copy) TermInfoCopy;
  decltype(&chafa_term_info_supplement) TermInfoSupplement;
  decltype(&chafa_term_info_have_seq) TermInfoHaveSeq;
  decltype(&chafa_term_info_unref) TermInfoUnref;
  decltype(&chafa_symbol_map_new) SymbolMapNew;
  decltype(&chafa_symbol_map_add_by_tags) SymbolMapAddByTags;
  decltype(&chafa_symbol_map_unref) SymbolMapUnref;
  decltype(&chafa_canvas_config_new) CanvasConfigNew;
  decltype(&chafa_canvas_config_set_geometry) CanvasConfigSetGeometry;
  decltype(&chafa_canvas_config_set_cell_geometry) CanvasConfigSetCellGeometry;
  decltype(&chafa_canvas_config_set_pixel_mode) CanvasConfigSetPixelMode;
  decltype(&chafa_canvas_config_set_symbol_map) CanvasConfigSetSymbolMap;
  decltype(&chafa_canvas_config_set_canvas_mode) CanvasConfigSetCanvasMode;
  decltype(&chafa_canvas_config_unref) CanvasConfigUnref;
  decltype(&chafa_canvas_new) CanvasNew;
  decltype(&chafa_canvas_draw_all_pixels) CanvasDrawAllPixels;
  decltype(&chafa_canvas_print) CanvasPrint;
  decltype(&chafa_canvas_unref) CanvasUnref;
};

// Opens chafa on the first call; nullptr when the library or one of the
// functions is missing (then no picture can be drawn). It stays loaded.
const ChafaLibrary* LoadChafa();

}  // namespace zeb::platform
