#pragma once
// Whether this process may run on more than one core (its affinity, not
// the machine's count): a second thread only pays where it gets a core.

namespace imaging {

bool MoreThanOneCore();

}  // namespace imaging
