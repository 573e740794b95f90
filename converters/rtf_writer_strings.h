// The fixed pieces of RTF that the writer takes from KVRTF's string table.
#pragma once

#define IDS_RTF_HEADER 4002       // {\rtf1\ansi \deff0{\fonttbl
#define IDS_RTF_STYLESHEET 4003   // {\stylesheet
#define IDS_RTF_SECTD 4004        // \sectd
#define IDS_RTF_PARD_PLAIN 4005   // \pard\plain
#define IDS_RTF_QL 4006           // \ql, then \qc, \qr, \qj
#define IDS_RTF_CLOSE_PARD 4010   // }\pard
#define IDS_RTF_PARD 4011         // \pard
#define IDS_RTF_SECT 4012         // \sect
#define IDS_RTF_SBKNONE 4013      // \sbknone
#define IDS_RTF_OPEN 4014         // {
#define IDS_RTF_BRDRB 4015
#define IDS_RTF_BRDRL 4016
#define IDS_RTF_BRDRR 4017
#define IDS_RTF_BRDRT 4018
#define IDS_RTF_BOX 4019
#define IDS_RTF_BRDRS 4020
#define IDS_RTF_BRDRDB 4021
#define IDS_RTF_BRDRTH 4022
#define IDS_RTF_BRDRHAIR 4023
#define IDS_RTF_BRSP 4024
#define IDS_RTF_CLOSE 4025        // }
#define IDS_RTF_TQC 4026
#define IDS_RTF_TQR 4027
#define IDS_RTF_TQDEC 4028
#define IDS_RTF_FAMILY 4096       // \fnil, then \froman, \fswiss, \fmodern, \fscript, \fdecor
