// A radio button: declared beside the check box, with which it shares caption and state.
#pragma once

#include "ui/CheckBox.h"
