// palvix batch: one symbol per record of a file, on all cores.
#pragma once

#include "options.h"

// The level ('L', 'M', 'Q' or 'H') and the scale come from the settings file and
// the options, as for one symbol. Returns the exit status: 0 when every
// record was made, 1 when one failed or the input could not be read, 2 for
// a mistake in the columns or the template.
int RunBatch(const Options& options, char level, int scale);
