// String ids of the table engine's texts, in "resources/dbase".
#pragma once

#include <string>

namespace vx {

enum EngineString : unsigned {
    IDS_FEHLERNUMMER_UNBEKANNT = 1,
    IDS_DATENBANK_FEHLER = 2,
    IDS_ABBRUCH_DER_ANWENDUNG = 3,
    IDS_SPEICHERVERWALTUNG_FEHLER = 4,
    IDS_BOX_FEHLER_NR = 5,
    IDS_BOX_FUNKTION_NR = 6,
    IDS_PARAMETER_FEHLEN = 7,
    IDS_UMGEBUNGSVARIABLE_FALSCH = 8,
    IDS_SPERRVERSUCH_UNGEOEFFNET = 9,
    IDS_ARBEITSDATEI_FEHLER = 10,
    IDS_SCHREIBVERSUCH_NURLESE = 11,
    IDS_LAENGENAENDERUNG_NURLESE = 12,
    IDS_FELDFUNKTION_NICHT_UNTERSTUETZT = 13,
    IDS_FELDTYP_UNGUELTIG = 14,
    IDS_MEMOLAENGE_BETRIEBSSYSTEM = 15,
    IDS_SKIP_OHNE_SATZNUMMER = 16,
    IDS_ENDLOSSPERRE_KONFLIKT = 17,
    IDS_DATEINAME_ZU_LANG = 18,
    IDS_DATENBANK_KORRUPT = 19,
    IDS_SATZANZAHL_AUS_DATEILAENGE = 20,
    IDS_DATENDATEI_ZU_KURZ = 21,
    IDS_RESTRIKTIVERES_DATEIHANDLE = 22,
    IDS_MODUS_UNGUELTIG = 23,
    IDS_TEMPORAERDATEI_GESCHEITERT = 24,
    IDS_DATEI_VON_ANDEREM_CLIENT = 25,
    IDS_FELDINHALT_UNGUELTIG = 26,
    IDS_ZU_VIELE_FELDER_TEMPORAER = 27,
    IDS_ZU_VIELE_FELDER = 28,
    IDS_SUBINDEX_NICHT_GEFUNDEN = 29,
    IDS_MEMO_KOPF = 30,
    IDS_MEMO_FREIKETTE = 31,
    IDS_MEMOBLOCKGROESSE_UNGUELTIG = 32,
    IDS_BLOCKGROESSE = 33,
    IDS_BLOCK_HINTER_DATEIENDE = 34,
    IDS_MEMOLAENGE_UNGUELTIG = 35,
    IDS_PACKDATEI_BESCHAEDIGT = 36,
    IDS_PACKDATEI_FREMD = 37,
    IDS_PACKDATEI_FEHLT = 38,
    IDS_PACKEN_BEIM_OEFFNEN = 39,
    IDS_KEINE_PACKDATEI = 40,
    IDS_PACKDATEI_VERWORFEN = 41,
    IDS_PACKEN_ABGESCHLOSSEN = 42,
    IDS_PACKEN_TRANSAKTIONSKONFLIKT = 43,
    IDS_SATZSPERRE_FEHLT = 44,
    IDS_TRANSAKTIONSDATEI_OHNE_BACKUP = 45,
    IDS_TRANSAKTIONSDATEI_WIEDERHERSTELLEN = 46,
    IDS_TRANSAKTIONEN_AUS = 47,
    IDS_BENUTZERZAHL_UEBERSCHRITTEN = 48,
    IDS_TRANSAKTIONSKONFLIKT_BENUTZER = 49,
    IDS_TRANSAKTION_OHNE_LOG = 50,
    IDS_KEIN_ROLLBACK = 51,
    IDS_TRANSAKTIONSDATEI_KORRUPT = 52,
    IDS_INDEX_UNVOLLSTAENDIG = 53,
    IDS_INDEX_NEU_AUFGEBAUT = 54,
    IDS_BLOCKNUMMER = 55,
    IDS_FREIBLOCKLISTE = 56,
    IDS_BLOCKANZAHL = 57,
    IDS_RESTDATEI_FEHLENDER_TABELLE = 58,
    IDS_PACKDATEI_VORHANDEN = 70,
    IDS_PACKEN_REPARIERT = 71,
};

// The text of error code c (c < 0) stands under this base minus c.
inline constexpr unsigned kEngineErrorTextBase = 10000;

// Its own table, read on first use, so that the programs, the library, the
// tools and the tests all find the engine's texts without loading anything.
// "" for an unknown id; the pointer stays valid while the process runs.
const char* EngineText(unsigned id);

// The path of the engine's text file when it could not be read or lacks a
// text of the error box, "" when it is sound.
const char* EngineTextFileProblem();

// Reads the texts again from path ("" the usual file), for tests; texts
// handed out before then change.
void ReloadEngineTexts(const std::string& path);

} // namespace vx
