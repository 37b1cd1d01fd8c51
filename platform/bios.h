// A small stand-in for the PC's BIOS data area at absolute 0x400.
#pragma once
#include <cstdint>

constexpr uint32_t BiosDataAreaBase = 0x400;
constexpr uint32_t BiosVideoModeAddress = 0x449;  // current video mode byte

extern uint8_t BiosDataArea[256];  // bytes 0x400 to 0x4FF, all 0

// Writes one byte at an absolute address inside the data area.
void PokeBiosByte(uint32_t address, uint8_t value);
uint8_t PeekBiosByte(uint32_t address);
