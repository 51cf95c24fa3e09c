/*
 * Passes the release to the Tachimetro component and logs only once its reset has returned.
 */
#include "location/reset_conta_kilometri.hpp"

#include "engine/scene.hpp"
#include "location/tachimetro.hpp"

namespace cruscotto {

void ResetContaKilometri::releasedOver() {
    scene().require("TACHIMETRO").component<Tachimetro>().resetContaKilometri();
    log("VVV ::: resetContaKilometri");
}

}  // namespace cruscotto
