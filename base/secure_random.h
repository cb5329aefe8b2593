#pragma once
#include <cstdint>
#include <span>

namespace kumoyomi {

// Fills out with bytes from the system's cryptographically secure generator. Throws
// std::runtime_error when the system cannot deliver them (never falls back to a weaker source).
void SecureRandomBytes(std::span<uint8_t> out);

}  // namespace kumoyomi
