#pragma once

namespace tallowmere {
class UnoOffice;
}

namespace tallowmere::test {

// One real office for a whole test program (started on first use), ended before the
// application object goes.
UnoOffice& sharedOffice();

} // namespace tallowmere::test
