#include "location/reset_conta_kilometri.hpp"

#include "location/tachimetro.hpp"
#include "platform/scene.hpp"

namespace cruscotto {

void ResetContaKilometri::releasedOver() {
    scene().require("TACHIMETRO").component<Tachimetro>().resetContaKilometri();
    log("VVV ::: resetContaKilometri");
}

}  // namespace cruscotto
