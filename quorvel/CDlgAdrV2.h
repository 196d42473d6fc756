// The second address form: match code, mobile, e-mail, web address and the
// hidden rebate group besides the first form's fields, the town as a combo
// box of the places of the postcode, and the place and address look-ups.
#pragma once

#include "quorvel/CDlgAdr.h"

class CMyComboBox;

class CDlgAdrV2 : public CDlgAdr {
public:
    explicit CDlgAdrV2(wxWindow* parent);

    // The postcode field changed: the town list follows, and an empty town
    // takes the first place of the postcode with its country.
    void OnPostcodeChanged();
    // A town was chosen: the country of that place.
    void OnTownChosen();
    // A town typed over a place of the table: the country that came with
    // that place goes too.
    void OnTownTyped();
    // F4 on postcode or town: the place search.
    void OnPlaceSearch();
    // "..." beside the town: the places editor.
    void OnPlaces();
    // "..." beside the match code and F4 on it: the address list.
    void OnAddressList();

    CMyComboBox* TownCombo() const;

protected:
    bool OnFieldMessage(FieldEvent& event) override;

private:
    // Postcode, town and country of the place table's current record.
    void TakePlace();

    // The country the place table last put into the form.
    std::string tableCountry_;
};
