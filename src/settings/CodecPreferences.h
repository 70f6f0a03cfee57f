#pragma once

#include <QLatin1StringView>

class DataFolder;
class EngineApi;

inline constexpr QLatin1StringView codecFileName("codec_Quarn.bin");

// Tells the engine which audio codecs to offer and in which order: first the built-in defaults
// (G.729 preferred), then the codec file of the data folder, whose entries win. A file that is
// missing, cut short or damaged (a list longer than 30) stops the reading; the defaults are then
// given again, after the entries already applied. Nothing is shown on any path.
void applyCodecPreferences(EngineApi& engine, const DataFolder& folder);
