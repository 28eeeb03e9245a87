/*
 * Defines the preview interface's virtual destructor once, outside the header.
 */
#include "HmiPreviewHost.h"

HmiPreviewHost::~HmiPreviewHost() = default;
