#include "net/SecureRandom.h"

#include <openssl/rand.h>

#include <cstdlib>
#include <limits>

namespace SecureRandom {

quint32 below(quint32 bound)
{
    Q_ASSERT(bound > 0);
    // Drawing again above the largest multiple of bound keeps every result equally likely.
    const quint32 limit = std::numeric_limits<quint32>::max() - std::numeric_limits<quint32>::max() % bound;
    for (;;) {
        quint32 value = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1)
            std::abort(); // no random source: a key must never be predictable
        if (value < limit)
            return value % bound;
    }
}

} // namespace SecureRandom
