/*
 * Defines the one shared settings object, which starts at the struct's defaults.
 */
#include "state/settings.h"

Settings settings;
