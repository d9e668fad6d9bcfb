// The entering of the number fields' values (the handlers' answer to checkAndEnterTextField).
#include "ui/module/advanced/extend_mode.h"

// Passes each number field to its handler and returns that handler's answer. Width and height
// share one handler, told apart by 0 and 1; a value that matches no case gives false.
bool ZEZ1800_ExtendMode::enterTypedValue(NumberField which) {
    switch (which) {
    case NumberField::InputWidth: return inputSizeTextFieldChange(0);
    case NumberField::InputHeight: return inputSizeTextFieldChange(1);
    case NumberField::Resolution: return resolusionEntered();
    case NumberField::Magnification: return magnificationEntered();
    case NumberField::OutputWidth: return outputSizeTextFieldChange(0);
    case NumberField::OutputHeight: return outputSizeTextFieldChange(1);
    case NumberField::Exposure: return exposureChange();
    }
    return false;
}
