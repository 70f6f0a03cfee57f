#pragma once

#include <QtGlobal>

#include <functional>

// Random numbers for keys and choices, from the system's cryptographic generator.
namespace SecureRandom {

// A uniformly drawn number from 0 to bound - 1 (bound > 0).
quint32 below(quint32 bound);

} // namespace SecureRandom

// Draws a number from 0 to bound - 1; replaced by a script in tests.
using RandomBelow = std::function<quint32(quint32 bound)>;
