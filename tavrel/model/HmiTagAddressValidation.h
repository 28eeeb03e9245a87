#pragma once

#include <tavrel/TavrelModelExport.h>
#include <tavrel/model/HmiModel.h>

#include <QString>

// Checks a connected tag's device address against its driver family's
// schema. Empty text means valid, and the tag's address fields then agree
// with one another; any other text is the reason, and the tag is unchanged.
// A schema without areas never fails a tag: the check only normalises.
TAVREL_MODEL_EXPORT QString hmiValidateTagAddress(HmiTag *tag, const HmiAddressSchema &schema);
