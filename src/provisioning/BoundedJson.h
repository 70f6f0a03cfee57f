#pragma once

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

// Reads JSON from outside without trusting its shape: the parser keeps its own stack on the heap
// (RapidJSON's iterative mode) instead of recursing once per level, and a text nested deeper than
// `maxDepth` arrays and objects is refused. A 64 KiB reply could otherwise nest about 65,000 levels.
namespace BoundedJson {

inline constexpr int kMaxDepth = 32;

// Parses a zero-terminated text into `document`. False, with `document` null, when the text is not
// JSON or nests too deeply.
bool parse(rapidjson::Document& document, const char* text, int maxDepth = kMaxDepth);

} // namespace BoundedJson
