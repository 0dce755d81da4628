// Tables of the household tools: goods, address book, documents, certificates, family notes,
// password vault and diary.

#include <string>

#include "storage/catalogue.h"
#include "storage/catalogue_fields.h"

namespace pelmora::storage {

namespace {

using namespace fielddefs;
using engine::FieldDef;
using engine::FieldType;



// The goods categories form a tree through ParentRecordID. GoodsManage stores a category as its
// name in GoodsType, so renaming a category here does not carry over to goods rows that already
// exist.
TableDef goodType() {
    return {"GoodType",
            "物品类别",
            "CDS_GoodType",
            {
                Auto("RecordID"),
                S("GoodTypeName", 50),
                I("ParentRecordID"),  // 0 or empty for a top-level category
                S("Remark", 100),
                I("UserNum"),
            },
            {}};
}

// Amount, OriginalAmount, RetainAmount and UseAmount are floating fields, so fractional quantities
// can be stored. Cost, Price and UnitPrice use the C field kind rather than F.
TableDef goodsManage() {
    return {"GoodsManage",
            "物品管理",
            "CDS_GoodsManage",
            {
                Auto("RecordID"), S("GoodsType", 50),  // the category's name, not its id
                S("GoodsName", 200), D("BuyDate"), S("Description", 100),
                F("Amount"),  // 剩余数量
                C("Cost"),
                C("Price"),  // 估值
                S("State", 20), I("UserNum"), S("BackField1", 20), S("BackField2", 200),
                S("Remark", 500), I("SortNum"), C("UnitPrice"),
                F("OriginalAmount"),  // 初始数量
                F("RetainAmount"),
                F("UseAmount"),  // 使用数量
            },
            {}};
}

// Each address-book contact points at its group through GroupID and at a SexDic row through
// PersonSex. The fixed fields end with PY and PYHeader, and the numbered custom fields are
// appended after them.
TableDef customerInfo() {
    TableDef t{"CustomerInfo",
               "帐务往来人员信息",
               "CDS_CustomerInfo",
               {
                   Auto("RecordID"),
                   I("GroupID"),  // CustomerGroup.GroupID
                   S("UserName", 30),
                   S("EMail", 80),
                   S("PersonMobilePhone", 50),
                   SI("PersonSex"),  // SexDic.SexNum
                   DT("PersonBirth"),
                   S("PersonOICQ", 20),
                   S("PersonICQ", 20),
                   S("PersonMSN", 80),
                   S("HomePhone1", 50),
                   S("HomePhone2", 50),
                   S("HomeState", 50),
                   S("HomeCity", 40),
                   S("HomeFax", 50),
                   S("HomeZipCode", 6),
                   S("HomeAddress", 120),
                   S("CorpName", 120),
                   S("CorpJob", 50),
                   S("CorpAddress", 100),
                   S("CorpPhone1", 50),
                   S("CorpPhone2", 50),
                   S("CorpZipCode", 6),
                   S("CorpFax", 50),
                   S("CorpHomePage", 100),
                   S("Remark", 500),
                   I("UserNum"),
                   S("PY", 20),        // pinyin initials of UserName
                   S("PYHeader", 20),  // first character of PY
               },
               {}};
    // Appends the twenty numbered fields CustomField1 to CustomField20 after PYHeader, each with
    // size 120. Their captions come from the matching FieldName fields of CustomerFieldName.
    appendNumbered(t.fields, "CustomField", 20, 120);
    return t;
}

// The groups of the address book, which CustomerInfo.GroupID refers to by GroupID. Like the other
// group tables here, a group carries a parent id and a sort number.
TableDef customerGroup() {
    return {"CustomerGroup",
            "地址本分类",
            "CDS_CustomerGroup",
            {
                Auto("GroupID"),
                S("GroupName", 100),
                I("ParentGroupID"),
                I("SortNum"),
                I("GroupType"),
                I("Flag"),
                I("ImageIndex"),
                D("CreateDate"),
                I("UserNum"),
                S("Remark", 100),
            },
            {}};
}

// The definition starts with no fields at all, so FieldName1 to FieldName20 come first in the
// layout.
TableDef customerFieldName() {
    TableDef t{"CustomerFieldName", "通讯录自定义字段表", "CDS_CustomerFieldName", {}, {}};
    appendNumbered(t.fields, "FieldName", 20, 50);  // captions of CustomField1 ... CustomField20
    // UserNum is pushed after the numbered captions, which makes it the last field of the table.
    t.fields.push_back(I("UserNum"));
    return t;
}

// An attachment's bytes are held inside the data file in FileContent. FileSize is only text, so it
// cannot be summed or compared as a number.
TableDef accessories() {
    return {"Accessories",
            "资料附件信息",
            "CDS_Accessories",
            {
                Auto("RecordID"),
                I("DataID"),  // DataManage.NodeID of the owning document
                S("FileName", 255),
                S("FileSize", 50),  // display text such as "1.50M"
                DT("CreateDate"),
                S("FileType", 100),
                Blob("FileContent"),
                S("Remark", 200),
                I("UserNum"),
            },
            {}};
}

// The document tree: NodeID is the automatic key, which ParentNodeID and Accessories.DataID refer
// to.
TableDef dataManage() {
    return {"DataManage",
            "资料管理",
            "CDS_DataManage",
            {
                Auto("NodeID"),
                S("Title", 100),
                I("ParentNodeID"),
                Memo("Content"),  // rich text, or plain text opened from a file
                DT("AddDateTime"),
                S("PassWord", 20),
                S("Weather", 10),
                S("Remark", 20),
                I("ImageIndex"),
                I("UserNum"),
            },
            {}};
}

// A certificate refers to its owner only by the number in FamilyMember, so the owner's name is not
// copied into the row.
TableDef certManage() {
    return {"CertManage",
            "证书信息",
            "CDS_CertManage",
            {
                Auto("RecordID"),
                I("UserNum"),
                S("CertName", 100),
                S("CertType", 20),
                I("FamilyMember"),  // FamilyMember.RecordID of the owner
                S("CertNum", 30),
                S("CertDepart", 50),  // 发证部门
                D("CertDate"),        // 发证日期
                D("ValidityDate"),    // 有效期止
                S("Position", 50),    // 放置位置
                S("Remark", 200),
            },
            {}};
}

// The family-note categories, which NoteMainNew.NoteType and NoteTypeAccessPass.NoteTypeID refer
// to by RecordID.
TableDef noteType() {
    return {"NoteType",
            "家庭记事类别表",
            "CDS_NoteType",
            {
                Auto("RecordID"),
                S("TypeName", 200),
                I("ParentNodeID"),
                S("Remark", 200),
                I("OrderNum"),
                I("UserNum"),
            },
            {}};
}

// Unlike the other tables here, RecordID is a plain integer rather than Auto, so a new row gets no
// number unless its writer sets one.
TableDef noteTypeAccessPass() {
    return {"NoteTypeAccessPass",
            "家庭记事访问密码",
            "CDS_NoteTypeAccessPass",
            {
                I("RecordID"),
                I("NoteTypeID"),  // NoteType.RecordID
                S("Pass", 50),    // plain text; empty means unprotected
            },
            {}};
}

// The only definition in this file that supplies a fifth initializer, false. Every other
// definition stops after the empty braces.
TableDef noteMainNew() {
    return {"NoteMainNew",
            "家庭记事表新",
            "CDS_NoteMainNew",
            {
                Auto("RecordID"), S("Subject", 200), D("NodeDate"), S("Property", 50),  // 性质
                I("NoteType"),  // NoteType.RecordID
                Blob("Content"),   // rich text
            },
            {},
            false};
}

TableDef passGroup() {
    return {"PassGroup",
            "密码分类",
            "CDS_PassGroup",
            {
                Auto("RecordID"),
                I("ParentGroupID"),
                S("GroupName", 50),
                I("SortNum"),
                I("UserNum"),
            },
            {}};
}

// Each vault entry belongs to one PassGroup row. Only PassWord holds enciphered text; the answer
// to the security question is stored as it is.
TableDef passManage() {
    return {"PassManage",
            "密码管理",
            "CDS_PassManage",
            {
                Auto("RecordID"),
                I("GroupID"),  // PassGroup.RecordID
                S("Title", 200),
                S("UserName", 50),  // account name at the site
                S("PassWord", 50),  // enciphered, as upper-case hexadecimal text
                S("PageAddress", 200),
                S("PassQuestion", 100),
                S("QuestionAnswer", 100),
                S("Email", 100),
                S("Remark", 400),
                I("SortNum"),
                DT("AddDate"),
            },
            {}};
}

// A diary entry's Content is a string limited to 3000 characters, not a Memo or Blob like the
// contents of DataManage and NoteMainNew.
TableDef diary() {
    return {"Diary",
            "日记信息表",
            "CDS_Diary",
            {
                Auto("RecordID"),
                D("DiaryDate"),
                S("Title", 100),
                S("Content", 3000),
                I("IsAlert"),
                I("UserNum"),
                I("Flag"),
                S("Weather", 50),
            },
            {}};
}

}  // namespace

// Builds every definition anew on each call. The list order differs from the order of the
// functions above, for example GoodsManage after DataManage.
std::vector<TableDef> toolTables() {
    return {goodType(),           customerInfo(), customerGroup(),
            customerFieldName(),  accessories(),  dataManage(),
            goodsManage(),        certManage(),   noteType(),
            noteTypeAccessPass(), noteMainNew(),  passGroup(),
            passManage(),         diary()};
}

}  // namespace pelmora::storage
