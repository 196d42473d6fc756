// For the widget tests: a dialog with one field of each kind the tests type
// into, laid out in code, and the drivers that type real keys into it.
#pragma once

#include "quorvel/fields/CMyComboBox.h"
#include "quorvel/fields/CParsedEdit.h"
#include "quorvel/fields/CVxtDialog.h"
#include "quorvel/fields/FieldRules.h"

#include "values/CVxtBase.h"
#include "values/CWDouble.h"
#include "values/CWString.h"

#include "testsupport/platform/WxKeyDrive.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <functional>
#include <string>

// IDC_PRESSURE_UNIT is the id of the static text placed right after the pressure edit, IDC_LABEL
// is the "Druck" label registered by id, and IDS_RANGE is passed to the pressure and height Init
// calls.
enum : int {
    IDC_SIGNED = 1001,
    IDC_DIGITS = 1002,
    IDC_PRESSURE = 1003,
    IDC_HEIGHT = 1004,
    IDC_PHONE = 1005,
    IDC_CHOICE = 1006,
    IDC_PRESSURE_UNIT = 1013,
    IDC_LABEL = 1020,
    IDS_RANGE = 900,
};

// An owner whose only behaviour is recording the valueId of each changed value in changed, in the
// order of the reports, and answering 1.
class TestOwner : public CVxtBase {
public:
    void LoadDefault(CWerte&) override {}
    void SaveDefaults() override {}
    void OnUnitChanged(CWerte&) override {}
    int OnValueChanged(CWerte& value) override {
        changed.push_back(value.valueId);
        return 1;
    }
    void UpdateDependentValues() override {}
    std::string GetName() override { return "FieldTest"; }
    // Reports no failed inputs and leaves both out-parameters untouched.
    int CheckInputs(std::string&, std::vector<int>*) override { return 0; }
    std::vector<int> changed;
};

class TestDialog : public CVxtDialog {
public:
    TestDialog(wxWindow* parent, CVxtBase* owner, int mode, const FieldsDeliverable& fields)
        : CVxtDialog(0, parent, owner, mode, fields) {
        using namespace fields;
        // The flags, kinds and numeric arguments go to Init as they stand; the start values of
        // pressure and height are set on their own lines after Init.
        signedValue.Init(IDC_SIGNED, 0, 0, 0, KindSigned, 0, 0, 0, 0, 0, 0, 0, false);
        digits.Init(IDC_DIGITS, 0, 0, 0, KindDigits, 0, 0, 0, 0, 0, 0, 0, false);
        pressure.Init(IDC_PRESSURE, 0, 0, FlagUnit | FlagHelp, KindSignedDecimal, 0x301, 0x300, IDC_PRESSURE_UNIT, 0,
                      IDS_RANGE, 0, 200000, false);
        pressure.value = 100000;
        height.Init(IDC_HEIGHT, 0, 0, 0, KindSignedDecimal, 0x500, 0x500, 0, 0, IDS_RANGE, 1, 50, false);
        height.value = 10;
        phone.Init(IDC_PHONE, 0, 0, 0, KindAny, 0, 0, 0, 0, 0, 0, 0, false);
        choice.Init(IDC_CHOICE, 0, 0, FlagPreset, KindAny, 0, 0, 0, 2, 0, 0, 0, false);

        auto* sizer = new wxBoxSizer(wxVERTICAL);
        label = new wxStaticText(this, IDC_LABEL, "Druck");
        sizer->Add(label);
        // Each of the four numeric values gets its own CParsedEdit created with the value's id, so
        // Edit(id) finds it through FindWindow.
        for (CWerte* v : std::initializer_list<CWerte*>{&signedValue, &digits, &pressure, &height}) {
            auto* edit = new CParsedEdit(v, fields);
            edit->Create(this, v->valueId, wxDefaultPosition, wxSize(200, -1));
            sizer->Add(edit, 0, wxALL, 2);
            // The unit text is added straight after the pressure edit, so it follows that edit in
            // the sizer.
            if (v == &pressure) sizer->Add(new wxStaticText(this, IDC_PRESSURE_UNIT, ""));
        }
        // The telephone field takes the place of a plain text control.
        sizer->Add(new wxTextCtrl(this, IDC_PHONE, "", wxDefaultPosition, wxSize(200, -1)), 0, wxALL, 2);
        phoneEdit = new CParsedEdit(&phone, fields);
        phoneEdit->SubclassDlgItem(this, IDC_PHONE);
        phoneEdit->SetLimitText(20);
        combo = new CMyComboBox(&choice, fields);
        combo->Create(this, IDC_CHOICE, wxDefaultPosition, wxSize(200, -1));
        // The items are added in this order, so index 0 is the "@Neubau" item.
        for (const char* item : {"@Neubau", "Keramik", "Edelstahl"}) combo->AddItem(item);
        combo->clearOnDelete = true;
        sizer->Add(combo, 0, wxALL, 2);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        auto* ok = new wxButton(this, wxID_OK, "OK");
        // OK is made the default button of the dialog.
        ok->SetDefault();
        buttons->Add(ok);
        buttons->Add(new wxButton(this, wxID_CANCEL, "Abbrechen"));
        sizer->Add(buttons);
        SetSizerAndFit(sizer);
        // All six values are registered only after their controls exist; the label is registered
        // by its id, not as a value.
        for (CWerte* v : std::initializer_list<CWerte*>{&signedValue, &digits, &pressure, &height, &phone, &choice})
            RegisterValue(v);
        RegisterId(IDC_LABEL);
    }

    bool OnInitDialog() override {
        CVxtDialog::OnInitDialog();
        // After the base initialisation the controls are filled from the values without saving
        // them.
        RefreshFields(false);
        return true;
    }

    // Null for any id whose window is not a CParsedEdit, for example IDC_LABEL.
    CParsedEdit* Edit(int id) { return dynamic_cast<CParsedEdit*>(FindWindow(id)); }

    CWDouble signedValue, digits, pressure, height;
    CWString phone, choice;
    CParsedEdit* phoneEdit = nullptr;
    CMyComboBox* combo = nullptr;
    wxStaticText* label = nullptr;
};

