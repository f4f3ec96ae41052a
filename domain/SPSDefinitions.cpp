#include "domain/SPSDefinitions.h"

namespace Domain::SPS {

bool IsDerivedAttributeType(int type) { return type >= 6 && type <= 10; }

}  // namespace Domain::SPS
