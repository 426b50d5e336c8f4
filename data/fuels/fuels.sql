-- Fuels.mdb: the default fuel table of each language, copied into tabFuels of
-- Gas.mdb when a user first opens the analysis selector. The three tables
-- have the columns of tabFuels in its order; they hold the same ten fuels
-- with the same coefficients and differ only in the names. A name has at
-- most 16 characters, as many as the fuels window and the analyser keep.
--
-- Formula types (tabFormtype): 0 Siegert CO2, 1 Siegert O2, 2 condensing,
-- 3 BS 845. What the coefficients mean for each type:
--   Park1      type 0: A1; types 1, 2: A2 (type 2: A2 / 20.94); type 3: the CO-loss constant
--   Park2      B (types 0 to 2); unused by type 3
--   Parkl      dry flue gas / air at lambda 1, (c + 3.73 (c + h/4)) / (4.73 (c + h/4))
--   Parco2max  CO2max, dry volume %
--   Parfgj     dry stoichiometric flue gas per net energy, m3/MJ (EN 12952-15 Vgod / Hi)
--   Parkgross  type 0: latent share 100 (Hs - Hi) / Hs, %; types 1, 2: Hi / Hs; type 3: K1 gross
--   Parknet    type 3: K1 net (K1 = 255 C / Q); unused otherwise
--   Parh       types 0, 1: H2O vol % of the wet stoichiometric flue gas;
--              type 2: the scale of the condensation gain; type 3: H, mass %
--   Parmh2o    types 0 to 2: Hi per metered unit, kWh/m3 or kWh/kg; type 3: moisture, mass %
--   ParQgross, ParQnet  type 3: gross and net calorific value, MJ/kg; 0 otherwise
-- Slots 0 and 1 are gas slots (fuel flow shown in m3/h).
--
-- Where the values come from (A1, A2, B: Siegert constants; V read in the
-- source, everything else derived from composition and calorific values):
--   0 Natural gas: A2 0.66, B 0.009 V [1][2]; CO2max 11.7 of methane ([2]
--     gives 11.8); Hi 9.59 kWh/m3 V [8]; Hi/Hs 0.90 V [7].
--   1 Natural gas, condensing: as 0 with A2 / 20.94; the condensation gain
--     (Parh 7.7) is fitted so that full condensation gives (Hs - Hi) / Hi
--     = 11.1 % of methane [7]; no published source gives it.
--   2 Propane: A2 0.63, B 0.008 V [1] (column "Propan, Flüssiggas"), CO2max
--     of propane (13.8 in [2]); Hi/Hs 0.92 V [7].
--   3 Butane-LPG: the LPG constants of [1] with the CO2max of butane; Hi
--     12.7 kWh/kg of butane (LPG 12.8 V [8]).
--   4 Light fuel oil: A2 0.68, B 0.007 V [1][2] (Heizöl EL), CO2max 15.4
--     V [2]; Hi 11.86 kWh/kg V [8] (gasolio).
--   5 Heavy fuel oil: A2 and B taken equal to light fuel oil (no published
--     Siegert value: unverified); Hi 11.4 kWh/kg V [8].
--   6 Wood pellets: BS 845 with the constants of [3][4], 10 % moisture; the
--     calorific value of the usual EN ISO 17225-2 A1 class (unverified).
--   7 Natural gas gross/net: BS 845 pair for methane, K1 = 255 C / Q [3][4][5].
--   8 Kerosene: BS 845 for UK heating kerosene (28 s), gross CV 46.2 MJ/kg
--     V [6].
--   9 Town gas: A2 0.63, B 0.011 V [2]; A1 0.35 the recalled 1. BImSchV value
--     (unverified; A2 x CO2max / 21 gives 0.34); CO2max 11.4 derived from a
--     typical coal gas (H2 51, CH4 25, CO 10 %), not the 13.1 of [2], which
--     does not fit such a gas; Hi 5.0 kWh/m3 V [8].
-- Parkl follows the formula above for every fuel; some analysers use 1.0
-- instead (lambda = 20.9 / (20.9 - O2) in [2]).
-- Types 0 and 1 keep ParQgross and ParQnet at 0. In the type 3 rows Parmh2o
-- is the moisture, which the fuel-power result reads as a heating value.
--
-- Sources:
--   [1] haustechnikdialog.de/SHKwissen/94/Abgasverlust, table
--       "Brennstoffparameter ... nach Siegert" (A1, A2, B for EL,
--       Propan/Flüssiggas, Erdgas), formulas with 21 % O2.
--   [2] A portable analyser's manual, appendix "Formulas and Tables" (A2, B,
--       CO2max, condensing T0 and Kf for natural gas, propane, light oil,
--       city gas).
--   [3] The BS 845 efficiency appendix of a UK analyser manual.
--   [4] A UK analyser maker's technical note on the efficiency of
--       wood-burning appliances (wood K values).
--   [5] An open-source wood-combustion calculator (its BS 845 module),
--       quoting an industrial technical bulletin: K1 = 253 C / Qgr, the wet
--       loss, the dry flue gas to air ratio.
--   [6] UK DUKES Annex A.1, gross calorific values.
--   [7] engineersedge.com, "Fuel Gas and Heating Values" (gross and net
--       values of methane, propane, butane, coke-oven gas).
--   [8] Gazzetta Ufficiale, 6 December 2004, all. 2 Tab. 1, PCI of fuels.
--   [9] KEMA/VGB RP338, "Validated methods for flue gas flow rate
--       calculation with reference to EN 12952-15" (Vgod formula).
--   [10] habmigern2003.info/215_mass-concentration.html, Table 5 (ppm to
--       mg/m3).
--   [11] giesserei-praxis.de, composition of coke-oven gas.

CREATE TEMP TABLE defaultFuels (
  "Fuel number" INTEGER NOT NULL PRIMARY KEY,
  "Formula type" INTEGER,
  "Park1" REAL, "Park2" REAL, "Parkl" REAL, "Parco2max" REAL, "Parfgj" REAL,
  "Parkgross" REAL, "Parknet" REAL, "Parh" REAL, "Parmh2o" REAL,
  "ParQgross" REAL, "ParQnet" REAL,
  English TEXT, Italian TEXT, French TEXT
);

--                       type  Park1   Park2  Parkl  CO2max Parfgj Pkgross Pknet Parh  Parmh2o Qgross Qnet
INSERT INTO defaultFuels VALUES
  (0, 1,  0.66,   0.009, 0.90, 11.7, 0.238, 0.90,  0,    19.0, 9.59,  0,    0,
      'Natural gas', 'Gas naturale', 'Gaz naturel'),
  (1, 2,  0.0315, 0.009, 0.90, 11.7, 0.238, 0.90,  0,    7.7,  9.59,  0,    0,
      'Nat. gas cond.', 'Gas nat. cond.', 'Gaz nat. cond.'),
  (2, 1,  0.63,   0.008, 0.92, 13.7, 0.239, 0.92,  0,    15.5, 12.9,  0,    0,
      'Propane', 'Propano', 'Propane'),
  (3, 1,  0.63,   0.008, 0.92, 14.0, 0.240, 0.92,  0,    14.9, 12.7,  0,    0,
      'Butane-LPG', 'Butano-GPL', 'Butane-GPL'),
  (4, 1,  0.68,   0.007, 0.93, 15.4, 0.245, 0.94,  0,    12.4, 11.86, 0,    0,
      'Light fuel oil', 'Gasolio', 'Fioul domestique'),
  (5, 1,  0.68,   0.007, 0.94, 16.0, 0.243, 0.945, 0,    10.9, 11.4,  0,    0,
      'Heavy fuel oil', 'Olio combustib.', 'Fioul lourd'),
  (6, 3,  59,     0,     0.99, 20.4, 0.248, 0.64,  0.69, 5.4,  10,    18.0, 16.6,
      'Wood pellets', 'Pellet di legno', 'Granulés de bois'),
  (7, 3,  32,     0,     0.90, 11.7, 0.238, 0.34,  0.38, 25.1, 0,     55.5, 50.0,
      'Nat. gas gr/net', 'Gas nat. PCS/PCI', 'Gaz nat. PCS/PCI'),
  (8, 3,  44,     0,     0.93, 15.1, 0.246, 0.47,  0.51, 14.1, 0,     46.2, 43.1,
      'Kerosene', 'Cherosene', 'Kérosène'),
  (9, 0,  0.35,   0.011, 0.91, 11.4, 0.222, 11.0,  0,    21.8, 5.0,   0,    0,
      'Town gas', 'Gas di città', 'Gaz de ville');

CREATE TABLE tabFuelsEng (
  "Fuel number" INTEGER NOT NULL PRIMARY KEY,
  "Fuel name" TEXT COLLATE NOCASE,
  "Formula type" INTEGER DEFAULT 0,
  "Park1" REAL DEFAULT 0,
  "Park2" REAL DEFAULT 0,
  "Parkl" REAL DEFAULT 0,
  "Parco2max" REAL DEFAULT 0,
  "Parfgj" REAL DEFAULT 0,
  "Parkgross" REAL DEFAULT 0,
  "Parknet" REAL DEFAULT 0,
  "Parh" REAL DEFAULT 0,
  "Parmh2o" REAL DEFAULT 0,
  "ParQgross" REAL DEFAULT 0,
  "ParQnet" REAL DEFAULT 0
);
-- The Italian and French tables take the columns of the English one.
CREATE TABLE tabFuelsIta AS SELECT * FROM tabFuelsEng WHERE 0;
CREATE TABLE tabFuelsFr AS SELECT * FROM tabFuelsEng WHERE 0;

INSERT INTO tabFuelsEng SELECT "Fuel number", English, "Formula type", "Park1", "Park2",
  "Parkl", "Parco2max", "Parfgj", "Parkgross", "Parknet", "Parh", "Parmh2o", "ParQgross",
  "ParQnet" FROM defaultFuels ORDER BY "Fuel number";
INSERT INTO tabFuelsIta SELECT "Fuel number", Italian, "Formula type", "Park1", "Park2",
  "Parkl", "Parco2max", "Parfgj", "Parkgross", "Parknet", "Parh", "Parmh2o", "ParQgross",
  "ParQnet" FROM defaultFuels ORDER BY "Fuel number";
INSERT INTO tabFuelsFr SELECT "Fuel number", French, "Formula type", "Park1", "Park2",
  "Parkl", "Parco2max", "Parfgj", "Parkgross", "Parknet", "Parh", "Parmh2o", "ParQgross",
  "ParQnet" FROM defaultFuels ORDER BY "Fuel number";
