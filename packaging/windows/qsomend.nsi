; SPDX-License-Identifier: GPL-3.0-or-later
; The installer of QSOMEND for 64-bit Windows, made by the package target of the windows build:
;   makensis /DVERSION=1.1.0 /DFILES=<the staged program folder> /DICON=<qsomend.ico>
;            /DOUTFILE=<setup.exe> qsomend.nsi
; For the user without administrator rights, for every user when run as an administrator
; (/CurrentUser and /AllUsers choose); /S installs silently. It offers "Open with" for .adi and
; .adif files and leaves the files' default program alone. The uninstaller removes what this
; installed and keeps the user's settings (%APPDATA%\qsomend) and logs.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!define PRODUCT "QSOMEND"
!define PROGRAM "qsomend.exe"
!define PROG_ID "QSOMEND.ADIF"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QSOMEND"
!define APPLICATION_KEY "Software\Classes\Applications\${PROGRAM}"
!define SETTINGS_KEY "Software\QSOMEND"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${SETTINGS_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallFolder"
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include WordFunc.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"
!define MUI_FINISHPAGE_RUN_TEXT "Start QSOMEND"
; The licence is shown, not to be agreed to: it grants, it asks for nothing to use the program.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "QSOMEND is free software: you may use, share and change it under the terms of the GNU General Public License, version 3 or later."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${FILES}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}.0"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "CompanyName" "QSOMEND developers"
VIAddVersionKey "LegalCopyright" "GPL-3.0-or-later"

; The PATH of the install mode, so that a typed `qsomend` finds qsomend.com: the user's own,
; or the system's for every user.
!macro PathKey ROOT KEY
  ${If} $MultiUser.InstallMode == "AllUsers"
    StrCpy ${ROOT} "HKLM"
    StrCpy ${KEY} "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
  ${Else}
    StrCpy ${ROOT} "HKCU"
    StrCpy ${KEY} "Environment"
  ${EndIf}
!macroend

; Adds (+) or removes (-) the install folder in the PATH (UN: "un." in the uninstaller). A PATH
; too long to be read whole here is left exactly as it is: writing back a part of it would lose
; the rest.
!macro EditPath UN SIGN
  Push $0
  Push $1
  Push $2
  Push $3
  !insertmacro PathKey $2 $3
  ${If} $2 == "HKLM"
    ReadRegStr $0 HKLM $3 "Path"
  ${Else}
    ReadRegStr $0 HKCU $3 "Path"
  ${EndIf}
  StrLen $1 "$0;$INSTDIR"
  IntOp $1 $1 + 8
  ${If} $1 < ${NSIS_MAX_STRLEN}
    ${If} $0 != ""
      ${${UN}WordAdd} "$0" ";" "${SIGN}$INSTDIR" $1
    ${ElseIf} "${SIGN}" == "+"
      StrCpy $1 "$INSTDIR"
    ${Else}
      StrCpy $1 ""
    ${EndIf}
    ${If} $1 != $0
      ${If} $2 == "HKLM"
        WriteRegExpandStr HKLM $3 "Path" $1
      ${ElseIf} $1 == ""
        DeleteRegValue HKCU $3 "Path"
      ${Else}
        WriteRegExpandStr HKCU $3 "Path" $1
      ${EndIf}
      ; Programs started from now on see the new PATH.
      SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
    ${EndIf}
  ${Else}
    DetailPrint "The PATH is too long to be changed here: add $INSTDIR to it by hand."
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
!macroend

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "QSOMEND" ProgramSection
  SetOutPath "$INSTDIR"
  File "${FILES}\qsomend.exe"
  File "${FILES}\qsomend.com"
  File "${FILES}\README.txt"
  File "${FILES}\LICENSE.txt"
  File "${FILES}\sample.adi"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr SHCTX "${SETTINGS_KEY}" "InstallFolder" "$INSTDIR"

  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0 \
    SW_SHOWNORMAL "" "Convert DX4WIN ADIF logs into standard ADIF"

  ; "Open with" for ADIF logs. The default program of .adi and .adif (the user's logger) is
  ; never set or changed: the types only list this program among the others.
  WriteRegStr SHCTX "${APPLICATION_KEY}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr SHCTX "${APPLICATION_KEY}\SupportedTypes" ".adi" ""
  WriteRegStr SHCTX "${APPLICATION_KEY}\SupportedTypes" ".adif" ""
  WriteRegStr SHCTX "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\${PROGRAM}" "%1"'
  WriteRegStr SHCTX "Software\Classes\${PROG_ID}" "" "ADIF log"
  WriteRegStr SHCTX "Software\Classes\${PROG_ID}\DefaultIcon" "" "$INSTDIR\${PROGRAM},0"
  WriteRegStr SHCTX "Software\Classes\${PROG_ID}\shell\open\command" "" \
    '"$INSTDIR\${PROGRAM}" "%1"'
  WriteRegStr SHCTX "Software\Classes\.adi\OpenWithProgids" "${PROG_ID}" ""
  WriteRegStr SHCTX "Software\Classes\.adif\OpenWithProgids" "${PROG_ID}" ""
  ; Win+R qsomend opens the window.
  WriteRegStr SHCTX "Software\Microsoft\Windows\CurrentVersion\App Paths\${PROGRAM}" "" \
    "$INSTDIR\${PROGRAM}"

  !insertmacro EditPath "" "+"

  ; Listed among the installed programs, with the uninstaller of this install mode.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "QSOMEND developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${ProgramSection} $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  !insertmacro EditPath "un." "-"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  DeleteRegKey SHCTX "${APPLICATION_KEY}"
  DeleteRegKey SHCTX "Software\Classes\${PROG_ID}"
  DeleteRegValue SHCTX "Software\Classes\.adi\OpenWithProgids" "${PROG_ID}"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.adi\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.adi"
  DeleteRegValue SHCTX "Software\Classes\.adif\OpenWithProgids" "${PROG_ID}"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.adif\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.adif"
  DeleteRegKey SHCTX "Software\Microsoft\Windows\CurrentVersion\App Paths\${PROGRAM}"
  DeleteRegKey SHCTX "${SETTINGS_KEY}"
  ; Only the files installed: a log or settings file the user put here stays, and so does the
  ; folder then.
  Delete "$INSTDIR\qsomend.exe"
  Delete "$INSTDIR\qsomend.com"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\sample.adi"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
