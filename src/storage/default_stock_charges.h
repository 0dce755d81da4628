#pragma once
// The seven trading-fee rows a user starts with, one per market in the order the fee rules
// read them: 沪A股, 沪B股, 深A股, 深B股, 沪基金, 深基金, 开放式基金.

#include "engine/dataset.h"

namespace pelmora::storage {

// Appends and posts the seven default StockCharge rows of `user` to an open StockCharge dataset.
void AppendDefaultStockCharges(engine::Dataset& ds, int user);

}  // namespace pelmora::storage
