#pragma once
// Every data-aware control and the data-bound tree, for window code.

#include "ui/controls/date_edit.h"
#include "ui/controls/db_choice.h"
#include "ui/controls/db_combo.h"
#include "ui/controls/db_edit.h"
#include "ui/controls/db_tree.h"
#include "ui/controls/field_link.h"
#include "ui/controls/number_edit.h"
