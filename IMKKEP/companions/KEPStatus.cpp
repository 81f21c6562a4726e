/*
 * Builds the status dictionary from the input menu's checked items: each flag copies one menu
 * item, except pinyin, which is on when either the pinyin or the plug item is.
 */
#include "IMKKEP/companions/KEPStatus.h"

#include "IMKKEP/base/KEPInputMenu.h"

namespace imkkep {

platform::plist::Dictionary KEPGetStatus() {
  platform::plist::Dictionary status;
  status.set(kStatusFullWidthPunct, KEPMenuItemOn(kMenuFullPunct));
  status.set(kStatusFullWidthRoman, KEPMenuItemOn(kMenuFullWidthRoman));
  status.set(kStatusEnglish, KEPMenuItemOn(kMenuRoman));
  status.set(kStatusPinyin, KEPMenuItemOn(kMenuPinyin) || KEPMenuItemOn(kMenuPlug));
  status.set(kStatusTraditional, KEPMenuItemOn(kMenuTradOutput));
  return status;
}

}  // namespace imkkep
