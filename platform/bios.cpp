// A small stand-in for the PC's BIOS data area at absolute 0x400.
#include "platform/bios.h"
#include <cassert>

uint8_t BiosDataArea[256] = {};

void PokeBiosByte(uint32_t address, uint8_t value) {
    assert(address >= BiosDataAreaBase && address < BiosDataAreaBase + sizeof BiosDataArea);
    BiosDataArea[address - BiosDataAreaBase] = value;
}

uint8_t PeekBiosByte(uint32_t address) {
    assert(address >= BiosDataAreaBase && address < BiosDataAreaBase + sizeof BiosDataArea);
    return BiosDataArea[address - BiosDataAreaBase];
}
