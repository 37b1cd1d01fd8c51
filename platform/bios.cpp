// A small stand-in for the PC's BIOS data area at absolute 0x400: 256 bytes
// that the graphics start-up writes and the tests read. Rests on nothing.
#include "platform/bios.h"
#include <cassert>

// ---- State --------------------------------------------------------------

uint8_t BiosDataArea[256] = {};

// ---- Operations ---------------------------------------------------------

void PokeBiosByte(uint32_t address, uint8_t value) {
    assert(address >= BiosDataAreaBase && address < BiosDataAreaBase + sizeof BiosDataArea);
    BiosDataArea[address - BiosDataAreaBase] = value;
}

uint8_t PeekBiosByte(uint32_t address) {
    assert(address >= BiosDataAreaBase && address < BiosDataAreaBase + sizeof BiosDataArea);
    return BiosDataArea[address - BiosDataAreaBase];
}
