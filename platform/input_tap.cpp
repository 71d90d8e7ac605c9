/*
 * Holds the one tap pointer the whole program shares; installing replaces it and deletes nothing.
 */
#include "platform/input_tap.h"

namespace {

InputTap* installed = nullptr;

}  // namespace

InputTap* inputTap() { return installed; }

void installInputTap(InputTap* tap) { installed = tap; }

std::uint32_t tappedSeed(std::uint32_t chosen) { return installed != nullptr ? installed->seed(chosen) : chosen; }
