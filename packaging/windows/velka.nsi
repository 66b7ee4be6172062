; The Windows installer (NSIS 3, makensis). scripts/package-windows stages the program in
; STAGE and the lines that delete its files and folders to FILES_NSH, then runs:
;   makensis -DVERSION=<x.y.z> -DSTAGE=<folder> -DFILES_NSH=<file> -DICON=<velka.ico>
;            -DSIZE_KB=<size> -DOUT=<setup.exe> velka.nsi
; It installs into Program Files (as an administrator), has velka-tunnel.exe install and start
; the tunnel service (LocalSystem) and give the install folder an access list that only SYSTEM
; and the administrators may change, adds a Start-menu shortcut and an entry in Add/Remove
; Programs, and stops the service and ends a running client and core before it overwrites them.
; The client itself runs as the user. Uninstalling stops and removes the service, the program's
; own files and the logon tasks of earlier versions, and leaves the user's profile
; (%APPDATA%\velka) and machine-local files (%LOCALAPPDATA%\velka).
; A 64-bit installer for a 64-bit program: it also runs under a 64-bit-only Wine.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all

!include "MUI2.nsh"
!include "x64.nsh"
!include "LogicLib.nsh"

!define APP "Velka"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velka"

Name "${APP}"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\${APP}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "FileDescription" "${APP} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${APP}"
VIAddVersionKey "LegalCopyright" "${APP}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\velka.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

; The service, the client and its core are ended before their files are replaced or removed:
; Windows does not let a running program's files be overwritten. The service stops (and its
; core with it) through its own program in the install folder; taskkill is taken from System32
; by its full path, never from the folder the installer was started in.
!macro EndRunningCopies
  ${If} ${FileExists} "$INSTDIR\velka-tunnel.exe"
    nsExec::Exec '"$INSTDIR\velka-tunnel.exe" --uninstall'
    Pop $0
  ${EndIf}
  nsExec::Exec '"$SYSDIR\taskkill.exe" /f /im velka.exe'
  Pop $0
  nsExec::Exec '"$SYSDIR\taskkill.exe" /f /im velka_core.exe'
  Pop $0
  Sleep 500
!macroend

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${APP} needs a 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Install"
  SetShellVarContext all
  !insertmacro EndRunningCopies
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The service, and the folder's access list: a program a user could replace must not run as
  ; LocalSystem.
  nsExec::ExecToLog '"$INSTDIR\velka-tunnel.exe" --install'
  Pop $0
  ${If} $0 != 0
    SetErrorLevel 2
    MessageBox MB_ICONSTOP "The Velka tunnel service could not be installed ($0)." /SD IDOK
    Abort
  ${EndIf}
  CreateShortCut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\velka.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velka.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  !insertmacro EndRunningCopies
  ; Only the files this installer put there: the folder may have been chosen by the user, and
  ; whatever else lies in it stays.
  !include "${FILES_NSH}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; The tasks of earlier versions that start the client at a user's logon, one for each user who
  ; turned it on: they would run a program that is gone.
  FindFirst $0 $1 "$SYSDIR\Tasks\Velka VPN at logon (*)"
  ${DoWhile} $1 != ""
    nsExec::Exec '"$SYSDIR\schtasks.exe" /delete /tn "$1" /f'
    Pop $2
    FindNext $0 $1
  ${Loop}
  FindClose $0
SectionEnd
