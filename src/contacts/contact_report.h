#pragma once
// The printed address book "通讯录": the contacts of the list in its order on landscape letter
// paper with margins of 6.35 mm, the heading "通讯录" (宋体 18 pt) and a ruled row of the
// captions 姓名, 性别, 生日, 地址, 邮编, 单位名称, 单位电话, 传真, 家庭电话, 手机, Email (宋体
// 9 pt) on every page, one ruled line per contact, and at the foot of every page
// "第      页" and "共       页" with the page number and the page count.

#include "engine/dataset.h"
#include "reports/engine/report.h"

namespace pelmora::contacts {

// The dataset (the address book's list, with its SexName lookup) must outlive the report.
reports::Report ContactListReport(engine::Dataset& contacts);

}  // namespace pelmora::contacts
