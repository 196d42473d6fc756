/*
 * Holds a heat generator's inputs for a flue calculation: full-load, part-load and selected
 * values, the fuel, the outlet's geometry and the zeta of its transition into the connecting
 * piece. A user edit reaches OnValueChanged, which clears that value's marker and refills the
 * values still marked as following through RecalcDependents or IterateFromMassFlow, then refreshes
 * the selected values. LoadDefault restores one value's default by the same chain. Calculate fixes
 * the load point, makes sure pressure and temperature case records exist up to the requested case,
 * fills both through FillBlock, adds the outlet stub's loss to outletState and returns its
 * address. UpdateLimits derives each value's range from the profile's WRZ section and ties
 * part-load ranges to the full-load values, and CheckInputs checks against those ranges.
 */
#include "model/CWaerme.h"

#include "model/CAufBauE.h"
#include "model/CaseArray.h"
#include "model/CaseRecords.h"
#include "model/ChainHelpers.h"
#include "model/FuelTable.h"
#include "model/ModelText.h"
#include "platform/Archive.h"
#include "platform/NumText.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "values/ArchiveFormat.h"
#include "values/CMEinheitListe.h"
#include "values/RangeMessages.h"
#include "values/RecordText.h"
#include "values/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

// Lower and upper bounds, one pair per profile key, in the order Limits reads them; UpdateLimits
// turns them into the ranges of the cells.
struct GeneratorLimits {
    double qnMin, qnMax, qfMin, qfMax, etaMin, etaMax, volMin, volMax, co2Min, co2Max, o2Min, o2Max, mMin, mMax,
        twMin, twMax, pwMin, pwMax, pwuMin, pwuMax, geoMin, geoMax;
};

// The static initialiser runs on the first call only, so the profile is read once per process and
// later profile edits are not seen. A key missing from the WRZ section falls back to its default
// text, which vx::ParseDouble turns into the bound.
const GeneratorLimits& Limits() {
    static const GeneratorLimits limits = [] {
        auto read = [](const char* key, const char* def) {
            return vx::ParseDouble(vx::Profile().GetString("WRZ", key, def));
        };
        return GeneratorLimits{read("Qnmin", "0.5"),   read("Qnmax", "99999.0"), read("Qfmin", "0.5"),
                               read("Qfmax", "99999.0"), read("Etamin", "1.0"),  read("Etamax", "130.0"),
                               read("Volmin", "1.0"),  read("Volmax", "150000.0"), read("CO2min", "0.5"),
                               read("CO2max", "25.0"), read("O2min", "1.0"),     read("O2max", "21.0"),
                               read("Mmin", "0.00001"), read("Mmax", "50.0"),    read("Twmin", "20.0"),
                               read("Twmax", "999.0"), read("Pwmin", "0.0"),     read("Pwmax", "500.0"),
                               read("Pwumin", "0.0"),  read("Pwumax", "500.0"),  read("Geomin", "0.05"),
                               read("Geomax", "2.0")};
    }();
    return limits;
}

// Passes 10^decimals as RoundToStep's step, so Round(e, 2) passes 100 and Round(m, 5) passes
// 100000.
double Round(double x, int decimals) { return RoundToStep(x, std::pow(10.0, decimals)); }

// Every range set here reports a breach with the same message id, IDS_WERTEBEREICH.
void SetRange(CWDouble& c, double lo, double hi) {
    c.minimum = lo;
    c.maximum = hi;
    c.rangeMessageId = IDS_WERTEBEREICH;
}

// The part value's twin of a full-load value, or nullptr.
struct Twin {
    CWDouble* full;
    CWDouble* part;
};

} // namespace

// The order is significant. The constructor numbers the cells from 1 in this order, and operator=
// pairs two objects' cells by position. Adding or moving an entry therefore changes the value ids,
// and both lists must stay alike in length and type.
std::vector<CWerte*> CWaerme::Cells() {
    return {&manufacturerName, &typeDesignation, &typeText3, &typeText4, &flueMassFlow, &fullLoadExtra, &co2,
            &gasTemperature, &requiredDraught, &positivePressure, &flueMassFlowPart, &co2Part, &gasTemperaturePart,
            &requiredDraughtPart, &positivePressurePart, &fuel, &output, &heatInput, &efficiency, &volumeFlow, &o2,
            &outputPart, &heatInputPart, &efficiencyPart, &volumeFlowPart, &o2Part, &interpolate, &outputSel,
            &heatInputSel, &efficiencySel, &volumeFlowSel, &o2Sel, &flueMassFlowSel, &co2Sel, &gasTemperatureSel,
            &requiredDraughtSel, &positivePressureSel, &outletShape, &outletDiameter, &outletArea, &outletPerimeter,
            &outletSideA, &outletSideB, &outletLength, &outletExtra, &outletZeta, &outletCheckValue, &openingSideA,
            &openingSideB, &openingArea, &partLoadAvailable, &recalcAll, &connectorArea};
}

CWaerme::CWaerme() {
    // Forces the profile read at construction, before UpdateLimits below needs the bounds.
    Limits();
    uint16_t id = 1;
    for (CWerte* c : Cells()) c->Init(id++, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, false);
    // Values that follow the others until the user types them.
    for (CWDouble* c : {&efficiency, &heatInput, &co2, &flueMassFlow, &requiredDraught, &efficiencyPart,
                        &heatInputPart, &co2Part, &flueMassFlowPart, &requiredDraughtPart})
        c->marker = CWerte::MarkerDerived;
    // Starts on fuel row 1, so FuelRowAt and the CO2 upper bound in UpdateLimits have a row before
    // any fuel is chosen.
    fuel.value = 1;
    // Each group shows its values in one unit, kept in the profile under the group's first value.
    struct UnitGroup {
        // The cells sharing one display unit.
        std::vector<CWDouble*> cells;
        // The unit the values are held in, the same for every cell of the group.
        uint16_t unit;
        // The fallback handed to LoadUnitChoice when the profile holds no choice for the group.
        const char* choice;
    };
    const UnitGroup groups[] = {
        {{&output, &outputPart, &outputSel, &heatInput, &heatInputPart, &heatInputSel}, kUnitKilowatt, "256 # 0x0100"},
        {{&flueMassFlow, &flueMassFlowPart, &flueMassFlowSel}, kUnitKilogramPerSecond, "1024 # 0x0400"},
        {{&gasTemperature, &gasTemperaturePart, &gasTemperatureSel}, kUnitCelsius, "512 # 0x0200"},
        {{&requiredDraught, &requiredDraughtPart, &requiredDraughtSel}, kUnitPascal, "768 # 0x0300"},
        {{&outletDiameter}, kUnitMetre, "1280 # 0x0500"},
        {{&outletSideA, &outletSideB, &outletLength}, kUnitMetre, "1280 # 0x0500"},
        {{&positivePressure, &positivePressurePart, &positivePressureSel}, kUnitPascal, "768 # 0x0300"},
    };
    for (const UnitGroup& g : groups) {
        // The stored choice is looked up under the first cell's valueId. The two metre groups
        // share a fallback but start with different cells, so each keeps its own choice.
        const uint16_t shown = LoadUnitChoice(g.cells.front()->valueId, g.choice);
        for (CWDouble* c : g.cells) {
            c->internalUnit = g.unit;
            c->displayUnit = shown;
        }
    }
    // Comes last because the CO2 bound depends on the fuel set above.
    UpdateLimits();
}

CWaerme& CWaerme::operator=(const CWaerme& o) {
    // Without this guard the moves below would empty this object's own lists and then copy from
    // the now empty lists.
    if (this == &o) return *this;
    CModul::operator=(o);
    std::vector<CWerte*> mine = Cells();
    // Cells is not const, so o is cast only to list its cells; they are read, never written.
    std::vector<CWerte*> theirs = const_cast<CWaerme&>(o).Cells();
    for (size_t i = 0; i < mine.size(); ++i) {
        // The type is tested on this object's cell alone. The static_cast on o's cell relies on
        // both lists coming from Cells in the same order. Any cell that is neither CWDouble nor
        // CWShort is taken as a CWString.
        if (auto* d = dynamic_cast<CWDouble*>(mine[i])) *d = *static_cast<CWDouble*>(theirs[i]);
        else if (auto* s = dynamic_cast<CWShort*>(mine[i])) *s = *static_cast<CWShort*>(theirs[i]);
        else *static_cast<CWString*>(mine[i]) = *static_cast<CWString*>(theirs[i]);
    }
    zeta = o.zeta;
    outletState = o.outletState;
    volumeMode = o.volumeMode;
    heatInputGiven = o.heatInputGiven;
    noPartDerive = o.noPartDerive;
    draughtFixed = o.draughtFixed;
    useFuelCoefficients = o.useFuelCoefficients;
    arrangement = o.arrangement;
    caseCount = o.caseCount;
    // The records go to the spares: a fresh record would cost more to build.
    for (auto* list : {&pressureCases, &temperatureCases}) {
        // Each list is emptied before o's records are copied in, so afterwards the counts match
        // o's.
        for (auto& r : *list) spareRecords.push_back(std::move(r));
        list->clear();
    }
    // Each copy is a new CRechnen built from o's record, so the two objects hold no record in
    // common. The copies' site pointers are set again at each Calculate.
    for (const auto& r : o.pressureCases) pressureCases.push_back(std::make_unique<CRechnen>(*r));
    for (const auto& r : o.temperatureCases) temperatureCases.push_back(std::make_unique<CRechnen>(*r));
    condensing = o.condensing;
    ownFuel = o.ownFuel;
    openOperation = o.openOperation;
    checkFlag = o.checkFlag;
    suppressPartLoad = o.suppressPartLoad;
    stateWord = o.stateWord;
    return *this;
}

int CWaerme::FuelKind() const { return FuelRowAt(fuel.value).kind; }

// Returns the default efficiency in percent for output q, by the fuel row's kind. For large
// outputs a fixed value is used and marker becomes MarkerDefault; otherwise the value is a log10
// curve and marker is MarkerDerived. Example: kind 1 with q = 100 gives 51.6 + 8.4·2 = 68.4, and
// the default kind with q = 10 gives 85 + 1 = 86. q must be positive, since log10(0) is minus
// infinity.
double CWaerme::CalcDefaultEfficiency(double q, uint16_t& marker) const {
    marker = CWerte::MarkerDerived;
    double e;
    switch (FuelKind()) {
    case 1:
        if (q > 1000) { marker = CWerte::MarkerDefault; e = 76.8; }
        else e = 51.6 + 8.4 * std::log10(q);
        break;
    case 2:
        if (q > 2000) { marker = CWerte::MarkerDefault; e = 83.0; }
        else e = 68.65 + 4.35 * std::log10(q);
        break;
    default:
        e = q > 1000 ? 88.0 : 85 + std::log10(q);
        break;
    }
    return Round(e, 2);
}

// Returns the default CO2 for output q, with the same marker rule as the efficiency. Kind 1 uses
// 8.0 up to q = 10, the row's k1 + k2·log10(q) up to 1000, and 12.0 above. The default kind uses
// row.k3 above 100 and k1 / (1 − k2·log10 q) below.
double CWaerme::CalcDefaultCo2(double q, uint16_t& marker) const {
    const FuelRow& row = FuelRowAt(fuel.value);
    marker = CWerte::MarkerDerived;
    double c;
    switch (FuelKind()) {
    case 1:
        if (q > 1000) { marker = CWerte::MarkerDefault; c = 12.0; }
        else c = q > 10 ? row.k1 + row.k2 * std::log10(q) : 8.0;
        break;
    case 2:
        if (q > 2000) { marker = CWerte::MarkerDefault; c = 13.0; }
        else c = q > 100 ? row.k1 + row.k2 * std::log10(q) : 9.5;
        break;
    default:
        c = q > 100 ? row.k3 : row.k1 / (1 - row.k2 * std::log10(q));
        break;
    }
    return Round(c, 2);
}

// Returns the default draught for output q; the int argument is ignored. The curves meet at their
// joins. For kind 2 and the default kind, q = 100 gives 15·2 = 30 on the lower branch, and just
// above it 50·2 − 70 = 30 or 38.5·2 − 47 = 30. For kind 2, q = 500 gives 50·2.699 − 70 = 64.95.
double CWaerme::CalcDefaultDraught(double q, uint16_t& marker, int) const {
    marker = CWerte::MarkerDerived;
    double p;
    switch (FuelKind()) {
    case 1:
        if (q > 50) { marker = CWerte::MarkerDefault; p = 25.5; }
        else p = 15 * std::log10(q);
        break;
    case 2:
        p = q > 1000 ? 80.0 : q > 100 ? 50 * std::log10(q) - 70 : 15 * std::log10(q);
        break;
    default:
        p = q > 100 ? 38.5 * std::log10(q) - 47 : 15 * std::log10(q);
        break;
    }
    return Round(p, 2);
}

// Mass flow = (fm1/c + fm2)·qf/1000, rounded to five places. c must not be zero; LoadDefaultOf
// asks for a nonzero CO2 before coming here.
double CWaerme::CalcMassFlowFromHeatInput(double qf, double c) const {
    const FuelRow& row = FuelRowAt(fuel.value);
    return Round((row.fm1 / c + row.fm2) * qf / 1000, 5);
}

// The inverse of CalcMassFlowFromHeatInput, rounded to two places. A round trip through both can
// therefore shift the last digits.
double CWaerme::CalcHeatInputFromMassFlow(double m, double c) const {
    const FuelRow& row = FuelRowAt(fuel.value);
    return Round(m / (row.fm1 / c + row.fm2) * 1000, 2);
}

// The pressure and the volume stay as given unless the arrangement works under positive pressure.
// In that case the site's air pressure is recalculated and used, and the volume is scaled by
// 273.15/(t + 273.15); t = 100 gives a factor of about 0.732. Whichever load the call is for,
// flueMassFlow is marked derived.
double CWaerme::CalcMassFlowFromVolume(double v, double c, double t) {
    double p = 101320, vv = v;
    if (arrangement && arrangement->Regime() == CAufBauE::Positive) {
        arrangement->site.CalcAirPressure();
        p = arrangement->site.airPressure.value;
        vv = v * 273.15 / (t + 273.15);
    }
    flueMassFlow.marker = CWerte::MarkerDerived;
    const FuelRow& row = FuelRowAt(fuel.value);
    return Round(p * vv / 983340 / ((row.fRDry * c + 1) * 288), 5);
}

// Also stores the opening area as a side effect. Example: sides 0.8 and 1.0 give an area of 0.8;
// since A < B the factor is 0.6, and 0.48/3.6 ≈ 0.133.
double CWaerme::CalcFireplaceMassFlow() {
    openingArea.value = openingSideA.value * openingSideB.value;
    return openingArea.value * (openingSideA.value < openingSideB.value ? 0.6 : 0.5) / 3.6;
}

double CWaerme::CalcFireplaceDraught() const {
    const double m = flueMassFlow.value;
    const double a = outletArea.value != 0 ? outletArea.value : 0.0314;
    double rho = 0.9167;
    if (!pressureCases.empty() && pressureCases[0]->rho.value != 0) rho = pressureCases[0]->rho.value;
    return 1.5 * 0.5 * m * m / (a * a) / rho;
}

// Interpolates linearly between the part point (outputPart, partValue) and the full point (output,
// fullValue) at outputSel. Equal outputs return the part value, which avoids dividing by zero. A
// selection outside [outputPart, output] returns 0. Example: outputPart 10, output 30, outputSel
// 20, part 80, full 90 give 80 + 10·10/20 = 85.
double CWaerme::Interpolate(double partValue, double fullValue) const {
    const double q = output.value, qp = outputPart.value, qs = outputSel.value;
    if (q == qp) return partValue;
    if (qs > q || qp > qs) return 0;
    return partValue + (qs - qp) * (fullValue - partValue) / (q - qp);
}

// outputSel is the input here and is left as it is; the nine other selected values follow it.
void CWaerme::InterpolateSelected() {
    heatInputSel.value = Interpolate(heatInputPart.value, heatInput.value);
    efficiencySel.value = Interpolate(efficiencyPart.value, efficiency.value);
    volumeFlowSel.value = Interpolate(volumeFlowPart.value, volumeFlow.value);
    o2Sel.value = Interpolate(o2Part.value, o2.value);
    flueMassFlowSel.value = Interpolate(flueMassFlowPart.value, flueMassFlow.value);
    co2Sel.value = Interpolate(co2Part.value, co2.value);
    gasTemperatureSel.value = Interpolate(gasTemperaturePart.value, gasTemperature.value);
    requiredDraughtSel.value = Interpolate(requiredDraughtPart.value, requiredDraught.value);
    positivePressureSel.value = Interpolate(positivePressurePart.value, positivePressure.value);
}

// which == 1 works on the full load, any other value on the part load. Heat input depends on CO2,
// and output depends on efficiency, while both of those follow the output. The loop therefore
// repeats up to 26 rounds until the output moves by less than 0.01.
void CWaerme::IterateFromMassFlow(int which) {
    const bool full = which == 1;
    CWDouble& eff = full ? efficiency : efficiencyPart;
    CWDouble& qf = full ? heatInput : heatInputPart;
    CWDouble& q = full ? output : outputPart;
    CWDouble& c = full ? co2 : co2Part;
    CWDouble& m = full ? flueMassFlow : flueMassFlowPart;
    CWDouble& pw = full ? requiredDraught : requiredDraughtPart;
    uint16_t marker = 0;
    eff.value /= 100;
    for (int round = 0; round < 26; ++round) {
        const double previous = q.value;
        qf.value = CalcHeatInputFromMassFlow(m.value, c.value);
        q.value = qf.value * eff.value;
        // Only values still marked as following are re-derived; a value the user typed (marker 0)
        // stays fixed through the loop.
        if (eff.marker) eff.value = CalcDefaultEfficiency(q.value, marker) / 100;
        if (c.marker) c.value = CalcDefaultCo2(q.value, marker);
        // Stops once the change is below one hundredth. Example: 12.345 to 12.349 gives trunc(0.4)
        // = 0.
        if (std::trunc(100 * q.value - 100 * previous) == 0) break;
    }
    eff.value = Round(eff.value, 4) * 100;
    m.marker = CWerte::MarkerDerived;
    // The draught follows the new output when it is marked as following or recalcAll is set, but
    // never while draughtFixed holds.
    if ((pw.marker || recalcAll.value) && !draughtFixed) pw.value = CalcDefaultDraught(q.value, marker);
}

// Refills only the values still marked as following, along one of three paths. Volume mode refills
// just the mass flows from the volumes. Kind 1 uses the fireplace formulas. Otherwise the chain
// starts from the output.
void CWaerme::RecalcDependents() {
    uint16_t marker = 0;
    if (volumeMode) {
        if (flueMassFlow.marker) flueMassFlow.value = CalcMassFlowFromVolume(volumeFlow.value, co2.value, gasTemperature.value);
        // The part mass flow is derived only when a part volume has been entered.
        if (volumeFlowPart.value != 0 && flueMassFlowPart.marker)
            flueMassFlowPart.value = CalcMassFlowFromVolume(volumeFlowPart.value, co2Part.value, gasTemperaturePart.value);
        return;
    }
    if (arrangement && arrangement->Kind() == 1) {
        openingArea.value = openingSideA.value * openingSideB.value;
        if (flueMassFlow.marker) flueMassFlow.value = CalcFireplaceMassFlow();
        if (requiredDraught.marker) requiredDraught.value = CalcFireplaceDraught();
        if (co2.marker) co2.value = 1;
        // Sets 80 only when no gas temperature is entered; a typed one is kept.
        if (gasTemperature.value == 0) gasTemperature.value = 80;
        return;
    }
    // The order inside is needed. The efficiency comes before the heat input that is divided by
    // it, and CO2 and heat input both come before the mass flow built from them.
    auto derive = [&](CWDouble& q, CWDouble& eff, CWDouble& qf, CWDouble& c, CWDouble& m, CWDouble& pw) {
        if (eff.marker || recalcAll.value) eff.value = CalcDefaultEfficiency(q.value, marker);
        // The heat input follows output/efficiency, so q = 20 at 90 % gives 22.22. The exception
        // is a nonzero heat input the user typed while heatInputGiven is set; then the efficiency
        // is worked back from both values instead.
        if (!heatInputGiven || qf.value == 0 || qf.marker) qf.value = q.value * 100 / eff.value;
        else eff.value = q.value / qf.value * 100;
        if (c.marker || recalcAll.value) c.value = CalcDefaultCo2(q.value, marker);
        if (m.marker || recalcAll.value) m.value = CalcMassFlowFromHeatInput(qf.value, c.value);
        if (pw.marker && !draughtFixed) pw.value = CalcDefaultDraught(q.value, marker);
    };
    // Nothing is derived until a full-load output exists. The part load is derived only once its
    // own output is nonzero.
    if (output.value == 0) return;
    derive(output, efficiency, heatInput, co2, flueMassFlow, requiredDraught);
    if (outputPart.value != 0)
        derive(outputPart, efficiencyPart, heatInputPart, co2Part, flueMassFlowPart, requiredDraughtPart);
}

// Estimates a part load from the full load. It starts from a third of the mass flow, a quarter of
// the output and the same CO2 and efficiency, then iterates like IterateFromMassFlow but always
// re-derives efficiency and CO2. It returns untouched if any of the four full values is zero, in
// volume mode, or with noPartDerive set.
void CWaerme::DerivePartLoad() {
    if (flueMassFlow.value == 0 || output.value == 0 || co2.value == 0 || efficiency.value == 0 || volumeMode ||
        noPartDerive)
        return;
    uint16_t marker = 0;
    flueMassFlowPart.value = flueMassFlow.value / 3;
    efficiencyPart.value = efficiency.value / 100;
    co2Part.value = co2.value;
    outputPart.value = output.value * 0.25;
    for (int round = 0; round < 26; ++round) {
        const double previous = outputPart.value;
        heatInputPart.value = CalcHeatInputFromMassFlow(flueMassFlowPart.value, co2Part.value);
        outputPart.value = heatInputPart.value * efficiencyPart.value;
        efficiencyPart.value = CalcDefaultEfficiency(outputPart.value, marker) / 100;
        co2Part.value = CalcDefaultCo2(outputPart.value, marker);
        if (std::trunc(100 * outputPart.value - 100 * previous) == 0) break;
    }
    // Two thirds of the full-load temperature, so 150 becomes 100.
    gasTemperaturePart.value = gasTemperature.value * 2 / 3;
    efficiencyPart.value *= 100;
    // Derives the part draught from the new part output; LoadDefault caps it at the full draught.
    LoadDefault(requiredDraughtPart);
}

// Only a shortfall (a negative difference) counts. It is capped by the selected positive pressure
// when the full-load bit is set, otherwise by the part value when the part-load bit is set, and is
// 0 with neither bit. Example: difference −30 with a selected value of 20 stores and returns 20.
// The full-load bit is tested first, so it wins when both are set.
double CWaerme::CapShortfall(int caseIndex, uint16_t mode, double difference) {
    if (difference >= 0) return 0;
    double amount = -difference;
    if (mode & kModeFullLoad) amount = std::min(amount, positivePressureSel.value);
    else if (mode & kModePartLoad) amount = std::min(amount, positivePressurePart.value);
    else amount = 0;
    // A case the generator never calculated has no record to keep the amount in.
    if (caseIndex < 0 || size_t(caseIndex) >= pressureCases.size()) return 0;
    pressureCases[size_t(caseIndex)]->generatorFurther = amount;
    return amount;
}

void CWaerme::AddCaseRecords() {
    AddFreshCases(pressureCases, temperatureCases, spareRecords, arrangement ? &arrangement->site : nullptr);
}

void CWaerme::RemoveLastCase() { RemoveLastCaseOf(pressureCases, temperatureCases, caseCount); }

void CWaerme::RemoveCase(int i) { RemoveCaseOf(pressureCases, temperatureCases, caseCount, i); }

// Stores the caller's three values as the enlargement settings and hands back the contraction
// settings through the same references. The mode is truncated to int32_t on the way in.
void CWaerme::SwapCaseValues(double& mode, double& zetaValue, double& angle) {
    zeta.enlargementMode.value = int32_t(mode);
    zeta.enlargementZeta.value = zetaValue;
    zeta.enlargementAngle.value = angle;
    mode = zeta.contractionMode.value;
    zetaValue = zeta.contractionZeta.value;
    angle = zeta.contractionAngle.value;
}

void CWaerme::WriteResistances(std::string& out) {
    for (const ZetaElement& el : zeta.elements) {
        // Elements with a zero count are left out. Calculate sets the enlargement's count to 0
        // when its zeta is 0.
        if (el.count.value == 0) continue;
        out += vx::Format("<WIDERSTAND ANZAHL=%d TYP=\"UEBERG\" BEZEICHNUNG=\"%s\" WINKEL=0 DURCHM=0>",
                          int(el.count.value), QuoteForRecord(el.text.text).c_str());
    }
}

// Sets the record's load point, fills its fuel-dependent gas properties and copies them into
// outletState. The pressure case writes the P fields and the temperature case the T fields. The
// remaining shared fields keep whichever case was filled last.
void CWaerme::FillBlock(CRechnen& rec, bool temperatureCase, uint16_t mode) {
    AbgasZustand& s = outletState;
    const bool positive = arrangement && arrangement->Regime() == CAufBauE::Positive;
    // The load point.
    double m, c, t, draught, pressure;
    // The part values are used directly only when part load is requested, available and not
    // interpolated. Otherwise the selected values are used, either interpolated at outputSel or
    // overwritten here with the full-load values.
    if ((mode & kModePartLoad) && partLoadAvailable.value && !interpolate.value) {
        m = flueMassFlowPart.value;
        c = co2Part.value;
        t = gasTemperaturePart.value;
        draught = requiredDraughtPart.value;
        pressure = positivePressurePart.value;
    } else {
        if (interpolate.value) {
            InterpolateSelected();
        } else {
            outputSel.value = output.value;
            heatInputSel.value = heatInput.value;
            efficiencySel.value = efficiency.value;
            volumeFlowSel.value = volumeFlow.value;
            o2Sel.value = o2.value;
            flueMassFlowSel.value = flueMassFlow.value;
            co2Sel.value = co2.value;
            gasTemperatureSel.value = gasTemperature.value;
            requiredDraughtSel.value = requiredDraught.value;
            positivePressureSel.value = positivePressure.value;
        }
        m = flueMassFlowSel.value;
        c = co2Sel.value;
        t = gasTemperatureSel.value;
        draught = requiredDraughtSel.value;
        pressure = positivePressureSel.value;
    }
    rec.massFlow = m;
    rec.generatorCo2 = c;
    rec.generatorTemperature = t;

    // A fixed draught stands for a heat generator that asks nothing of the chimney.
    const double own = positive ? pressure : (draughtFixed ? 0.0 : draught);
    // Both totals start from the generator's own term. Calculate later adds the outlet stub's loss
    // to pressureLoss only.
    s.pressureLoss = own;
    s.resistanceSum = own;
    // Holds the draught even when draughtFixed zeroes the own term. CapShortfall may later replace
    // it in a pressure record.
    rec.generatorFurther = draught;

    const int f = fuel.value;
    const FuelRow& row = FuelRowAt(f);
    rec.CalcWaterVapour(f, c);
    rec.CalcDewPoint();
    // The temperature case is classified from the regime (0 without an arrangement), the gas
    // temperature and the record's dew point from the line above. The pressure case gets 2 under
    // positive pressure and 1 otherwise.
    if (temperatureCase) rec.state = ClassifyAgainstLimit(arrangement ? arrangement->Regime() : 0, t, rec.dewPoint.value);
    else rec.state = positive ? 2 : 1;
    rec.CalcGasConstant(f, c);
    rec.CalcDensity(t);
    rec.CalcVelocity(m, outletArea.value);
    // Without fuel coefficients, zeros are passed in their place.
    if (useFuelCoefficients) rec.CalcSpecificHeat(t, c, row.cp0, row.cp1, row.cp2, row.cpF);
    else rec.CalcSpecificHeat(t, c, 0, 0, 0, 0);
    rec.CalcFromFuelTable(f);

    // CalcFireplaceDraught reads the first pressure record's rho, so the result depends on how
    // that record was last filled.
    if (arrangement && arrangement->Kind() == 1 && requiredDraught.marker) requiredDraught.value = CalcFireplaceDraught();

    if (temperatureCase) {
        s.co2T = c;
        s.h2oT = rec.h2o.value;
        s.gasConstantT = rec.gasConstant.value;
        s.temperatureT = t;
        s.specificHeatT = rec.cp.value;
        s.massFlowT = m;
    } else {
        s.co2P = c;
        s.h2oP = rec.h2o.value;
        s.gasConstantP = rec.gasConstant.value;
        s.temperatureP = t;
        s.specificHeatP = rec.cp.value;
        s.massFlowP = m;
    }
    s.massFlow = m;
    s.connectorOutletTemperature = t;
    s.dewPointIncrement = rec.dewPointIncrement.value;
    s.fuelIndex = f;
    s.wetState = rec.state;
}

AbgasZustand* CWaerme::Calculate(AbgasZustand*, uint16_t mode, int16_t caseIndex, int, int) {
    // A part-load request with neither a part load nor interpolation is turned into a full-load
    // request. The first argument and the two trailing ints are not used.
    if ((mode & kModePartLoad) && !interpolate.value && !partLoadAvailable.value)
        mode = uint16_t((mode & ~kModePartLoad) | kModeFullLoad);
    outletState.Clear();

    // The outlet's transition into a larger connecting piece.
    ZetaElement& up = zeta.elements[CZeta::Enlargement];
    // Mode 2 takes the user's enlargement zeta unchanged and marks it as typed. Modes below 2
    // compute it from the outlet-to-connector area ratio, by angle in mode 1 and by ratio alone
    // otherwise. Modes above 2 leave the element as it is.
    if (zeta.enlargementMode.value == 2) {
        outletZeta.value = zeta.enlargementZeta.value;
        up.zeta.value = zeta.enlargementZeta.value;
        up.zeta.marker = 0;
        up.count.value = 1;
        up.kind = 17;
    } else if (zeta.enlargementMode.value < 2) {
        // Without a positive connector area the ratio is 1. A ratio of 1 or more gives a zeta of 0
        // and a count of 0.
        const double ratio = connectorArea.value > 0 ? outletArea.value / connectorArea.value : 1.0;
        double z = 0;
        if (ratio < 1) {
            if (zeta.enlargementMode.value == 1) {
                up.kind = 18;
                up.byAngle = 1;
                up.angle.value = zeta.enlargementAngle.value;
                z = CZeta::ConicalEnlargement(zeta.enlargementAngle.value, ratio);
            } else {
                up.kind = 17;
                z = CZeta::EnlargementByRatio(ratio);
            }
        }
        // A step of 100 keeps two decimal places, as Round(…, 2) does.
        outletZeta.value = RoundToStep(z, 100);
        up.zeta.value = outletZeta.value;
        up.zeta.marker = CWerte::MarkerDerived;
        up.count.value = outletZeta.value != 0 ? 1 : 0;
        zeta.enlargementZeta.value = outletZeta.value;
        zeta.enlargementZeta.marker = CWerte::MarkerDerived;
    }

    // A negative index restarts both lists and uses case 0. Otherwise records are added until
    // caseCount reaches the index. Indexing at c relies on each list then holding at least c + 1
    // records.
    if (caseIndex < 0) {
        CGrunddaten* site = arrangement ? &arrangement->site : nullptr;
        RestartCaseRecords(pressureCases, spareRecords, site);
        RestartCaseRecords(temperatureCases, spareRecords, site);
        caseCount = 0;
    } else {
        while (caseCount < caseIndex) {
            ++caseCount;
            AddCaseRecords();
        }
    }
    // Refreshed on every call, which also covers records copied in by operator=.
    for (auto* list : {&pressureCases, &temperatureCases})
        for (auto& r : *list) r->site = arrangement ? &arrangement->site : nullptr;
    const int c = caseIndex < 0 ? 0 : caseIndex;
    CRechnen& p = *pressureCases[size_t(c)];
    CRechnen& t = *temperatureCases[size_t(c)];
    // The pressure case goes first, so the outletState fields both cases share end with the
    // temperature case's values.
    FillBlock(p, false, mode);
    FillBlock(t, true, mode);

    AbgasZustand& s = outletState;
    const bool positive = arrangement && arrangement->Regime() == CAufBauE::Positive;
    const CGrunddaten* site = arrangement ? &arrangement->site : nullptr;
    // Only an outlet narrower than its connector, with a known diameter, adds stub losses.
    // Example: w = 5, psi 0.02, L 0.5, d 0.1, zeta 0.3, rho 0.9 give 5·(0.4·0.9·0.5·5) = 4.5, and
    // 6.75 with the 1.5 used when there is no site. Under positive pressure the loss is
    // subtracted.
    if (connectorArea.value > outletArea.value && outletDiameter.value > 0) {
        // Friction and transition of the outlet stub, with the pressure case's safety.
        p.CalcViscosity(p.generatorTemperature);
        p.CalcReynolds(outletDiameter.value, outletArea.value);
        p.Colebrook(outletDiameter.value, 0);
        const double w = p.w.value;
        const double loss = w * ((p.psiSmooth.value * outletLength.value / outletDiameter.value + outletZeta.value) *
                                 p.rho.value * 0.5 * w);
        const double se = site ? site->safetyFactor.value : 1.5;
        s.pressureLoss += positive ? -se * loss : se * loss;
    }
    s.areaBelow = outletArea.value;
    if (site) {
        // The kModeSecondAirSet bit selects the site's second air density and temperature.
        s.airDensity = (mode & kModeSecondAirSet) ? site->airDensity2.value : site->airDensity.value;
        s.airTemperature = (mode & kModeSecondAirSet) ? site->airTemperature2.value : site->airTemperature.value;
    }
    p.BuildWetDryText(mode);
    t.BuildWetDryText(mode);

    if (useFuelCoefficients) {
        const FuelRow& row = FuelRowAt(fuel.value);
        s.cpCoeffAT = s.cpCoeffAP = row.cp0;
        s.cpCoeffBT = s.cpCoeffBP = row.cp1;
        s.cpCoeffCT = s.cpCoeffCP = row.cp2;
        s.cpCoeffFT = s.cpCoeffFP = row.cpF;
        s.useFuelCoefficients = 1;
    } else {
        s.useFuelCoefficients = 0;
        // Without fuel coefficients, 1.1 replaces both h2o values that FillBlock took from the
        // records.
        s.h2oT = s.h2oP = 1.1;
    }
    return &outletState;
}

// Matches v by address against one load's cells. It returns false when v is none of them or its
// condition fails: a zero output, or a zero CO2 outside volume mode. That lets LoadDefault try the
// other load and the remaining cells. After a default is set, the whole chain is recalculated and
// the selected values follow.
bool CWaerme::LoadDefaultOf(CWerte& v, const LoadCells& load, uint16_t& marker) {
    if (&v == &load.efficiency && load.output.value != 0) {
        load.efficiency.value = CalcDefaultEfficiency(load.output.value, marker);
        load.efficiency.marker = marker;
    } else if (&v == &load.heatInput && load.output.value != 0) {
        load.efficiency.value = CalcDefaultEfficiency(load.output.value, marker);
        load.heatInput.value = load.output.value * 100 / load.efficiency.value;
        load.heatInput.marker = CWerte::MarkerDerived;
    } else if (&v == &load.co2 && load.output.value != 0) {
        load.co2.value = CalcDefaultCo2(load.output.value, marker);
        load.co2.marker = marker;
    } else if (&v == &load.flueMassFlow && (load.co2.value != 0 || volumeMode)) {
        load.flueMassFlow.value =
            volumeMode ? CalcMassFlowFromVolume(load.volumeFlow.value, load.co2.value, load.gasTemperature.value)
                       : CalcMassFlowFromHeatInput(load.heatInput.value, load.co2.value);
        load.flueMassFlow.marker = CWerte::MarkerDerived;
    } else {
        return false;
    }
    RecalcDependents();
    InterpolateSelected();
    return true;
}

void CWaerme::LoadDefault(CWerte& v) {
    uint16_t marker = 0;
    const LoadCells full{output, efficiency, heatInput, co2, flueMassFlow, volumeFlow, gasTemperature};
    const LoadCells part{outputPart,       efficiencyPart, heatInputPart,      co2Part,
                         flueMassFlowPart, volumeFlowPart, gasTemperaturePart};
    // The full load is tried first; the part load only when v is not a full-load cell or its
    // condition failed.
    if (LoadDefaultOf(v, full, marker) || LoadDefaultOf(v, part, marker)) return;
    if (&v == &requiredDraught) {
        // With an output, the draught is derived from it. Without one, the fireplace formula is
        // used for Kind 1 only; any other arrangement leaves the draught unchanged.
        if (output.value != 0) {
            requiredDraught.value = CalcDefaultDraught(output.value, marker);
            requiredDraught.marker = marker;
        } else if (arrangement && arrangement->Kind() == 1) {
            requiredDraught.value = CalcFireplaceDraught();
            requiredDraught.marker = CWerte::MarkerDerived;
        }
    } else if (&v == &outputPart) {
        DerivePartLoad();
    } else if (&v == &gasTemperaturePart) {
        gasTemperaturePart.value = gasTemperature.value * 2 / 3;
    } else if (&v == &requiredDraughtPart && outputPart.value != 0) {
        requiredDraughtPart.value = CalcDefaultDraught(outputPart.value, marker);
        requiredDraughtPart.marker = marker;
        // The part draught never exceeds the full draught. When it is capped, it is marked as
        // typed (0), so derive no longer replaces it.
        if (requiredDraughtPart.value > requiredDraught.value) {
            requiredDraughtPart.value = requiredDraught.value;
            requiredDraughtPart.marker = 0;
        }
    }
}

// Gives every cell of the changed value's group the same display unit and saves it under the
// group's first cell. A value in none of these groups changes nothing.
void CWaerme::OnUnitChanged(CWerte& value) {
    CWDouble* const groups[][3] = {{&output, &outputPart, &outputSel},
                                   {&heatInput, &heatInputPart, &heatInputSel},
                                   {&volumeFlow, &volumeFlowPart, &volumeFlowSel},
                                   {&flueMassFlow, &flueMassFlowPart, &flueMassFlowSel},
                                   {&gasTemperature, &gasTemperaturePart, &gasTemperatureSel},
                                   {&requiredDraught, &requiredDraughtPart, &requiredDraughtSel},
                                   {&positivePressure, &positivePressurePart, &positivePressureSel}};
    for (auto& g : groups)
        for (CWDouble* c : g)
            if (c == &value) {
                for (CWDouble* o : g) o->displayUnit = c->displayUnit;
                SaveUnitChoice(*g[0]);  // the group's choice is kept under its first value
                return;
            }
}

// Returns 1 for a cell it handles and 0 otherwise. For most cells a zero entry is taken as no
// entry: markers stay and nothing is recalculated.
int CWaerme::OnValueChanged(CWerte& v) {
    auto recalc = [this] {
        RecalcDependents();
        InterpolateSelected();
    };
    CWDouble* const plain[] = {&output, &outputPart, &volumeFlow, &volumeFlowPart, &co2, &co2Part, &openingSideA,
                               &openingSideB};
    for (CWDouble* c : plain)
        if (&v == c) {
            if (c->value != 0) {
                c->marker = 0;
                // A typed volume flow frees CO2 and both draughts from following, so the volume
                // path keeps them as they stand.
                if (c == &volumeFlow) co2.marker = co2Part.marker = requiredDraught.marker = requiredDraughtPart.marker = 0;
                recalc();
            }
            return 1;
        }
    if (&v == &efficiency || &v == &heatInput || &v == &efficiencyPart || &v == &heatInputPart) {
        // Efficiency and heat input form a pair. Typing either one marks both as typed, so derive
        // then works the efficiency back from the two.
        CWDouble& e = (&v == &efficiency || &v == &heatInput) ? efficiency : efficiencyPart;
        CWDouble& h = (&v == &efficiency || &v == &heatInput) ? heatInput : heatInputPart;
        if (static_cast<CWDouble&>(v).value != 0) {
            e.marker = h.marker = 0;
            recalc();
        }
        return 1;
    }
    if (&v == &flueMassFlow || &v == &flueMassFlowPart) {
        CWDouble& m = static_cast<CWDouble&>(v);
        if (m.value != 0) {
            m.marker = 0;
            // The mass-flow iteration runs only with recalcAll set and without an arrangement or
            // with Kind 0. Other cases only refresh the selected values.
            if (recalcAll.value && (!arrangement || arrangement->Kind() == 0))
                IterateFromMassFlow(&v == &flueMassFlow ? 1 : 2);
            InterpolateSelected();
        }
        return 1;
    }
    if (&v == &requiredDraught || &v == &positivePressure || &v == &requiredDraughtPart || &v == &positivePressurePart) {
        CWDouble& a = static_cast<CWDouble&>(v);
        CWDouble& b = &v == &requiredDraught        ? positivePressure
                      : &v == &positivePressure     ? requiredDraught
                      : &v == &requiredDraughtPart  ? positivePressurePart
                                                    : requiredDraughtPart;
        // Draught and positive pressure are kept as each other's negatives: a typed draught of 20
        // sets the positive pressure to −20. Both become typed, and a zero entry is applied too.
        b.value = -a.value;
        a.marker = b.marker = 0;
        InterpolateSelected();
        return 1;
    }
    if (&v == &gasTemperature) {
        if (volumeMode) RecalcDependents();
        return 1;
    }
    if (&v == &outletDiameter || &v == &outletSideA || &v == &outletSideB) {
        // The area, the perimeter and the hydraulic diameter follow the shape and sides. dh starts
        // at the current diameter and is written back. Kind 1 recalculates because the fireplace
        // draught uses the outlet area.
        double dh = outletDiameter.value;
        CrossSectionGeometry(outletDiameter.value, outletSideA.value, outletSideB.value, outletShape.value,
                             outletArea.value, outletPerimeter.value, dh);
        outletDiameter.value = dh;
        if (arrangement && arrangement->Kind() == 1) RecalcDependents();
        return 1;
    }
    // Accepted without any recalculation.
    if (&v == &o2 || &v == &o2Part || &v == &gasTemperaturePart || &v == &outputSel) return 1;
    return 0;
}

void CWaerme::UpdateLimits() {
    const GeneratorLimits& l = Limits();
    // The CO2 ceiling comes from the fuel row, so it has to be set again after a fuel change.
    SetRange(co2, l.co2Min, FuelRowAt(fuel.value).largestCo2);
    SetRange(flueMassFlow, l.mMin, l.mMax);
    // Kind 1 bounds only CO2 and mass flow, and CheckInputs checks only those two.
    if (arrangement && arrangement->Kind() == 1) return;
    SetRange(volumeFlow, l.volMin, l.volMax);
    SetRange(output, l.qnMin, l.qnMax);
    // Kind 2 lets the gas temperature go down to 0.
    SetRange(gasTemperature, arrangement && arrangement->Kind() == 2 ? 0.0 : l.twMin, l.twMax);
    SetRange(requiredDraught, l.pwMin, l.pwMax);
    SetRange(positivePressure, l.pwuMin, l.pwuMax);
    if (!partLoadAvailable.value) return;
    // A zero counts as not entered, and the profile bound takes its place.
    auto given = [](double v, double limit) { return v != 0 ? v : limit; };
    if (volumeMode) {
        SetRange(volumeFlowPart, l.volMin, given(volumeFlow.value, l.volMax));
        volumeFlow.minimum = given(volumeFlowPart.value, l.volMin);
    } else {
        // The part output cannot exceed the full output, and the full output cannot fall below the
        // part output. Example: output 30 with part 10 gives a part range of [qnMin, 30] and a
        // full minimum of 10.
        SetRange(outputPart, l.qnMin, given(output.value, l.qnMax));
        output.minimum = given(outputPart.value, l.qnMin);
    }
    SetRange(flueMassFlowPart, l.mMin, l.mMax);
    SetRange(gasTemperaturePart, l.twMin, given(gasTemperature.value, l.twMax));
    gasTemperature.minimum = given(gasTemperaturePart.value, gasTemperature.minimum);
    SetRange(requiredDraughtPart, l.pwMin,
             requiredDraught.value != 0 ? std::min(requiredDraught.value, l.pwMax) : requiredDraught.maximum);
    requiredDraught.minimum = requiredDraughtPart.value != 0 ? std::min(requiredDraughtPart.value, l.pwMax) : 0.0;
    positivePressure.minimum = positivePressurePart.value != 0 ? std::min(positivePressurePart.value, l.pwuMax) : 0.0;
    SetRange(positivePressurePart, l.pwuMin,
             positivePressure.value != 0 ? std::min(positivePressure.value, l.pwuMax) : l.pwuMax);
    // Keeps the selection between the two load points, outside which Interpolate returns 0.
    if (interpolate.value) SetRange(outputSel, outputPart.value, output.value);
}

int CWaerme::CheckInputs(std::string& message, std::vector<int>* ids) {
    // Ranges are refreshed first, so the checks see the current values and fuel.
    UpdateLimits();
    int failed = 0;
    auto check = [&](CWerte& c) { CheckCell(c, message, ids, failed); };
    check(co2);
    check(flueMassFlow);
    if (!arrangement || arrangement->Kind() != 1) {
        if (volumeMode) check(volumeFlow);
        else check(output);
        check(gasTemperature);
        check(requiredDraught);
        check(positivePressure);
        if (partLoadAvailable.value) {
            check(volumeMode ? volumeFlowPart : outputPart);
            check(flueMassFlowPart);
            check(gasTemperaturePart);
            check(requiredDraughtPart);
            check(positivePressurePart);
        }
    }
    // Every cell is checked even after a failure, so message and ids collect all breaches; the
    // result is only 1 or 0.
    return failed ? 1 : 0;
}

std::string CWaerme::GetFuelText() const {
    const int f = fuel.value;
    auto name = [f] {
        // A fuel index outside 0..14 takes the first short name.
        return vx::LoadString(IDS_BRENNSTOFF_KURZ_ERSTER + unsigned(f >= 0 && f <= 14 ? f : 0));
    };
    const int kind = arrangement ? arrangement->Kind() : 0;
    if (kind == 2) return vx::LoadString(IDS_BRENNSTOFF_ABLUFT);
    if (kind == 1) return vx::Format(vx::LoadString(IDS_BRENNSTOFF_OFFENER_KAMIN).c_str(), name());
    if (kind == 3) return f == 1 ? vx::LoadString(IDS_BRENNSTOFF_DIESEL) : name();
    return vx::LoadString(IDS_BRENNSTOFF_ERSTER + unsigned(f));
}

void CWaerme::Serialize(vx::Archive& ar) {
    // Each value's presence depends on the archive format, so reading and writing have to follow
    // this order exactly.
    const int v = ArchiveFormat(ar);
    manufacturerName.Serialize(ar);
    typeDesignation.Serialize(ar);
    typeText3.Serialize(ar);
    if (v >= 37) typeText4.Serialize(ar);
    for (CWerte* c : std::initializer_list<CWerte*>{&flueMassFlow, &co2, &gasTemperature, &requiredDraught,
                                                   &positivePressure, &flueMassFlowPart, &co2Part, &gasTemperaturePart,
                                                   &requiredDraughtPart, &positivePressurePart, &fuel, &output,
                                                   &heatInput, &efficiency, &volumeFlow, &o2, &outputPart,
                                                   &heatInputPart, &efficiencyPart, &volumeFlowPart, &o2Part,
                                                   &outletShape, &outletDiameter, &outletArea, &outletPerimeter,
                                                   &outletSideA, &outletSideB, &outletLength, &outletExtra, &outletZeta})
        c->Serialize(ar);
    if (v >= 33) outletCheckValue.Serialize(ar);
    zeta.Serialize(ar);
    for (CWerte* c : std::initializer_list<CWerte*>{&openingSideA, &openingSideB, &openingArea, &recalcAll,
                                                   &partLoadAvailable, &connectorArea})
        c->Serialize(ar);
    if (v >= 2)
        for (CWerte* c : std::initializer_list<CWerte*>{&interpolate, &outputSel, &heatInputSel, &efficiencySel,
                                                       &volumeFlowSel, &o2Sel, &flueMassFlowSel, &co2Sel,
                                                       &gasTemperatureSel, &requiredDraughtSel, &positivePressureSel})
            c->Serialize(ar);
    // Formats 4 to 9 carry one short and three doubles that are read and discarded; they are never
    // written.
    if (ar.IsLoading() && v >= 4 && v <= 9) {
        CWShort dropShort;
        CWDouble dropDouble;
        dropShort.Serialize(ar);
        for (int i = 0; i < 3; ++i) dropDouble.Serialize(ar);
    }
    if (v >= 5) fullLoadExtra.Serialize(ar);
    if (ar.IsStoring()) {
        ar << volumeMode << heatInputGiven << noPartDerive << draughtFixed << int32_t(caseCount) << stateWord;
        // Writes records 0..caseCount, never past the end of the pressure list.
        for (int i = 0; i <= caseCount && size_t(i) < pressureCases.size(); ++i) {
            pressureCases[size_t(i)]->Serialize(ar);
            temperatureCases[size_t(i)]->Serialize(ar);
        }
        return;
    }
    int32_t count = 0;
    ar >> volumeMode >> heatInputGiven >> noPartDerive >> draughtFixed >> count >> stateWord;
    // −1 means no records, because the loop below then does not run. The upper check assumes at
    // least 200 bytes per case: with 1000 bytes remaining, counts up to 4 pass and 5 is rejected.
    if (count < -1 || (count >= 0 && size_t(count) + 1 > ar.Remaining() / 200)) throw vx::ArchiveEndOfFile();
    caseCount = int16_t(count);
    // The lists are rebuilt through AddCaseRecords, one pressure and one temperature record per
    // case.
    pressureCases.clear();
    temperatureCases.clear();
    for (int32_t i = 0; i <= count; ++i) {
        AddCaseRecords();
        pressureCases.back()->Serialize(ar);
        // Files before format 5 carry no temperature-case records: a default one takes their place.
        if (v >= 5) temperatureCases.back()->Serialize(ar);
    }
}
