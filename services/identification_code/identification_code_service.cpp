/*
 * Answers each read of the identification code with one constant; setting a code changes nothing.
 */
#include "services/identification_code/identification_code_service.h"

namespace lab {

std::string IdentificationCodeImp::GetMyIdentificationCode() {
    return std::string(kDummyCode);
}

void IdentificationCodeImp::SetIdentificationCode(std::string identificationCode) {
    (void)identificationCode;
}

}  // namespace lab
