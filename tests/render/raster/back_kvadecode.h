// Test-side decoder of the KVA run code: alternating bit runs from colour 0,
// each a group of 4-bit nibbles, the row ended by the 8-bit group 0000 0000;
// after the last run the rest of the row keeps its colour.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes one row of cjRow bytes from code[*pos ...]; *pos moves behind the
// row's end byte. false on a code that runs past the row or the input.
bool KvaDecodeRow(const uint8_t* code, size_t cbCode, size_t* pos, size_t cjRow, std::vector<uint8_t>* row);
