// Morvel32, the data-set access library: parses DICOM files into trees of DCT_Node and writes
// trees back as DICOM files, for the viewer and the image library. No toolkit type shows here.
#pragma once

// ElementIdType: one identifier per dictionary attribute, numbered in ascending tag order. The
// values stored or exchanged by other deliverables are pinned (see the static_asserts below).
// Directory record offsets (group 0004 "up" values) and the retired large palette tables are
// not in the table: reach them with FindNode(group, element).
// The list is X(group, element, keyword); the identifier of an attribute is dc<keyword>.
#define MORVEL32_ELEMENT_TABLE(X)                                                                  \
    X(0x0000, 0x0000, CommandGroupLength)                                                          \
    X(0x0000, 0x0001, RETIRED_CommandLengthToEnd)                                                  \
    X(0x0000, 0x0002, AffectedSOPClassUID)                                                         \
    X(0x0000, 0x0003, RequestedSOPClassUID)                                                        \
    X(0x0000, 0x0010, RETIRED_CommandRecognitionCode)                                              \
    X(0x0000, 0x0100, CommandField)                                                                \
    X(0x0000, 0x0110, MessageID)                                                                   \
    X(0x0000, 0x0120, MessageIDBeingRespondedTo)                                                   \
    X(0x0000, 0x0200, RETIRED_Initiator)                                                           \
    X(0x0000, 0x0300, RETIRED_Receiver)                                                            \
    X(0x0000, 0x0400, RETIRED_FindLocation)                                                        \
    X(0x0000, 0x0600, MoveDestination)                                                             \
    X(0x0000, 0x0700, Priority)                                                                    \
    X(0x0000, 0x0800, CommandDataSetType)                                                          \
    X(0x0000, 0x0850, RETIRED_NumberOfMatches)                                                     \
    X(0x0000, 0x0860, RETIRED_ResponseSequenceNumber)                                              \
    X(0x0000, 0x0900, Status)                                                                      \
    X(0x0000, 0x0901, OffendingElement)                                                            \
    X(0x0000, 0x0902, ErrorComment)                                                                \
    X(0x0000, 0x0903, ErrorID)                                                                     \
    X(0x0000, 0x1000, AffectedSOPInstanceUID)                                                      \
    X(0x0000, 0x1001, RequestedSOPInstanceUID)                                                     \
    X(0x0000, 0x1002, EventTypeID)                                                                 \
    X(0x0000, 0x1005, AttributeIdentifierList)                                                     \
    X(0x0000, 0x1008, ActionTypeID)                                                                \
    X(0x0000, 0x1020, NumberOfRemainingSuboperations)                                              \
    X(0x0000, 0x1021, NumberOfCompletedSuboperations)                                              \
    X(0x0000, 0x1022, NumberOfFailedSuboperations)                                                 \
    X(0x0000, 0x1023, NumberOfWarningSuboperations)                                                \
    X(0x0000, 0x1030, MoveOriginatorApplicationEntityTitle)                                        \
    X(0x0000, 0x1031, MoveOriginatorMessageID)                                                     \
    X(0x0000, 0x4000, RETIRED_DialogReceiver)                                                      \
    X(0x0000, 0x5170, RETIRED_Copies)                                                              \
    X(0x0000, 0x5190, RETIRED_Erase)                                                               \
    X(0x0000, 0x51A0, RETIRED_Print)                                                               \
    X(0x0002, 0x0000, FileMetaInformationGroupLength)                                              \
    X(0x0002, 0x0001, FileMetaInformationVersion)                                                  \
    X(0x0002, 0x0002, MediaStorageSOPClassUID)                                                     \
    X(0x0002, 0x0003, MediaStorageSOPInstanceUID)                                                  \
    X(0x0002, 0x0010, TransferSyntaxUID)                                                           \
    X(0x0002, 0x0012, ImplementationClassUID)                                                      \
    X(0x0002, 0x0013, ImplementationVersionName)                                                   \
    X(0x0002, 0x0016, SourceApplicationEntityTitle)                                                \
    X(0x0002, 0x0017, SendingApplicationEntityTitle)                                               \
    X(0x0002, 0x0018, ReceivingApplicationEntityTitle)                                             \
    X(0x0002, 0x0026, SourcePresentationAddress)                                                   \
    X(0x0002, 0x0027, SendingPresentationAddress)                                                  \
    X(0x0002, 0x0028, ReceivingPresentationAddress)                                                \
    X(0x0002, 0x0031, RTVMetaInformationVersion)                                                   \
    X(0x0002, 0x0032, RTVCommunicationSOPClassUID)                                                 \
    X(0x0002, 0x0033, RTVCommunicationSOPInstanceUID)                                              \
    X(0x0002, 0x0035, RTVSourceIdentifier)                                                         \
    X(0x0002, 0x0036, RTVFlowIdentifier)                                                           \
    X(0x0002, 0x0037, RTVFlowRTPSamplingRate)                                                      \
    X(0x0002, 0x0038, RTVFlowActualFrameDuration)                                                  \
    X(0x0002, 0x0100, PrivateInformationCreatorUID)                                                \
    X(0x0002, 0x0102, PrivateInformation)                                                          \
    X(0x0004, 0x1130, FileSetID)                                                                   \
    X(0x0004, 0x1141, FileSetDescriptorFileID)                                                     \
    X(0x0004, 0x1142, SpecificCharacterSetOfFileSetDescriptorFile)                                 \
    X(0x0004, 0x1212, FileSetConsistencyFlag)                                                      \
    X(0x0004, 0x1220, DirectoryRecordSequence)                                                     \
    X(0x0004, 0x1410, RecordInUseFlag)                                                             \
    X(0x0004, 0x1430, DirectoryRecordType)                                                         \
    X(0x0004, 0x1432, PrivateRecordUID)                                                            \
    X(0x0004, 0x1500, ReferencedFileID)                                                            \
    X(0x0004, 0x1510, ReferencedSOPClassUIDInFile)                                                 \
    X(0x0004, 0x1511, ReferencedSOPInstanceUIDInFile)                                              \
    X(0x0004, 0x1512, ReferencedTransferSyntaxUIDInFile)                                           \
    X(0x0004, 0x151A, ReferencedRelatedGeneralSOPClassUIDInFile)                                   \
    X(0x0006, 0x0001, CurrentFrameFunctionalGroupsSequence)                                        \
    X(0x0008, 0x0005, SpecificCharacterSet)                                                        \
    X(0x0008, 0x0006, LanguageCodeSequence)                                                        \
    X(0x0008, 0x0008, ImageType)                                                                   \
    X(0x0008, 0x0012, InstanceCreationDate)                                                        \
    X(0x0008, 0x0013, InstanceCreationTime)                                                        \
    X(0x0008, 0x0014, InstanceCreatorUID)                                                          \
    X(0x0008, 0x0015, InstanceCoercionDateTime)                                                    \
    X(0x0008, 0x0016, SOPClassUID)                                                                 \
    X(0x0008, 0x0017, AcquisitionUID)                                                              \
    X(0x0008, 0x0018, SOPInstanceUID)                                                              \
    X(0x0008, 0x0019, PyramidUID)                                                                  \
    X(0x0008, 0x001A, RelatedGeneralSOPClassUID)                                                   \
    X(0x0008, 0x001B, OriginalSpecializedSOPClassUID)                                              \
    X(0x0008, 0x0020, StudyDate)                                                                   \
    X(0x0008, 0x0021, SeriesDate)                                                                  \
    X(0x0008, 0x0022, AcquisitionDate)                                                             \
    X(0x0008, 0x0023, ContentDate)                                                                 \
    X(0x0008, 0x002A, AcquisitionDateTime)                                                         \
    X(0x0008, 0x0030, StudyTime)                                                                   \
    X(0x0008, 0x0031, SeriesTime)                                                                  \
    X(0x0008, 0x0032, AcquisitionTime)                                                             \
    X(0x0008, 0x0033, ContentTime)                                                                 \
    X(0x0008, 0x0050, AccessionNumber)                                                             \
    X(0x0008, 0x0051, IssuerOfAccessionNumberSequence)                                             \
    X(0x0008, 0x0052, QueryRetrieveLevel)                                                          \
    X(0x0008, 0x0053, QueryRetrieveView)                                                           \
    X(0x0008, 0x0054, RetrieveAETitle)                                                             \
    X(0x0008, 0x0055, StationAETitle)                                                              \
    X(0x0008, 0x0056, InstanceAvailability)                                                        \
    X(0x0008, 0x0060, Modality)                                                                    \
    X(0x0008, 0x0061, ModalitiesInStudy)                                                           \
    X(0x0008, 0x0062, SOPClassesInStudy)                                                           \
    X(0x0008, 0x0063, AnatomicRegionsInStudyCodeSequence)                                          \
    X(0x0008, 0x0064, ConversionType)                                                              \
    X(0x0008, 0x0068, PresentationIntentType)                                                      \
    X(0x0008, 0x0070, Manufacturer)                                                                \
    X(0x0008, 0x0080, InstitutionName)                                                             \
    X(0x0008, 0x0081, InstitutionAddress)                                                          \
    X(0x0008, 0x0082, InstitutionCodeSequence)                                                     \
    X(0x0008, 0x0090, ReferringPhysicianName)                                                      \
    X(0x0008, 0x0092, ReferringPhysicianAddress)                                                   \
    X(0x0008, 0x0094, ReferringPhysicianTelephoneNumbers)                                          \
    X(0x0008, 0x0096, ReferringPhysicianIdentificationSequence)                                    \
    X(0x0008, 0x009C, ConsultingPhysicianName)                                                     \
    X(0x0008, 0x009D, ConsultingPhysicianIdentificationSequence)                                   \
    X(0x0008, 0x0100, CodeValue)                                                                   \
    X(0x0008, 0x0102, CodingSchemeDesignator)                                                      \
    X(0x0008, 0x0103, CodingSchemeVersion)                                                         \
    X(0x0008, 0x0104, CodeMeaning)                                                                 \
    X(0x0008, 0x0105, MappingResource)                                                             \
    X(0x0008, 0x0106, ContextGroupVersion)                                                         \
    X(0x0008, 0x0107, ContextGroupLocalVersion)                                                    \
    X(0x0008, 0x0109, CodingSchemeResourcesSequence)                                               \
    X(0x0008, 0x010A, CodingSchemeURLType)                                                         \
    X(0x0008, 0x010B, ContextGroupExtensionFlag)                                                   \
    X(0x0008, 0x010C, CodingSchemeUID)                                                             \
    X(0x0008, 0x010D, ContextGroupExtensionCreatorUID)                                             \
    X(0x0008, 0x010E, CodingSchemeURL)                                                             \
    X(0x0008, 0x010F, ContextIdentifier)                                                           \
    X(0x0008, 0x0110, CodingSchemeIdentificationSequence)                                          \
    X(0x0008, 0x0112, CodingSchemeRegistry)                                                        \
    X(0x0008, 0x0114, CodingSchemeExternalID)                                                      \
    X(0x0008, 0x0115, CodingSchemeName)                                                            \
    X(0x0008, 0x0116, CodingSchemeResponsibleOrganization)                                         \
    X(0x0008, 0x0117, ContextUID)                                                                  \
    X(0x0008, 0x0118, MappingResourceUID)                                                          \
    X(0x0008, 0x0119, LongCodeValue)                                                               \
    X(0x0008, 0x0120, URNCodeValue)                                                                \
    X(0x0008, 0x0121, EquivalentCodeSequence)                                                      \
    X(0x0008, 0x0122, MappingResourceName)                                                         \
    X(0x0008, 0x0123, ContextGroupIdentificationSequence)                                          \
    X(0x0008, 0x0124, MappingResourceIdentificationSequence)                                       \
    X(0x0008, 0x0201, TimezoneOffsetFromUTC)                                                       \
    X(0x0008, 0x0220, ResponsibleGroupCodeSequence)                                                \
    X(0x0008, 0x0221, EquipmentModality)                                                           \
    X(0x0008, 0x0222, ManufacturerRelatedModelGroup)                                               \
    X(0x0008, 0x0300, PrivateDataElementCharacteristicsSequence)                                   \
    X(0x0008, 0x0301, PrivateGroupReference)                                                       \
    X(0x0008, 0x0302, PrivateCreatorReference)                                                     \
    X(0x0008, 0x0303, BlockIdentifyingInformationStatus)                                           \
    X(0x0008, 0x0304, NonidentifyingPrivateElements)                                               \
    X(0x0008, 0x0305, DeidentificationActionSequence)                                              \
    X(0x0008, 0x0306, IdentifyingPrivateElements)                                                  \
    X(0x0008, 0x1030, StudyDescription)                                                            \
    X(0x0008, 0x103E, SeriesDescription)                                                           \
    X(0x0008, 0x1060, NameOfPhysiciansReadingStudy)                                                \
    X(0x0008, 0x1155, ReferencedSOPInstanceUID)                                                    \
    X(0x0010, 0x0010, PatientName)                                                                 \
    X(0x0010, 0x0020, PatientID)                                                                   \
    X(0x0010, 0x0021, IssuerOfPatientID)                                                           \
    X(0x0010, 0x0030, PatientBirthDate)                                                            \
    X(0x0010, 0x0032, PatientBirthTime)                                                            \
    X(0x0010, 0x0040, PatientSex)                                                                  \
    X(0x0010, 0x0050, PatientInsurancePlanCodeSequence)                                            \
    X(0x0010, 0x0101, PatientPrimaryLanguageCodeSequence)                                          \
    X(0x0010, 0x0102, PatientPrimaryLanguageModifierCodeSequence)                                  \
    X(0x0010, 0x0200, QualityControlSubject)                                                       \
    X(0x0010, 0x0201, QualityControlSubjectTypeCodeSequence)                                       \
    X(0x0010, 0x0212, StrainDescription)                                                           \
    X(0x0010, 0x0213, StrainNomenclature)                                                          \
    X(0x0010, 0x0214, StrainStockNumber)                                                           \
    X(0x0010, 0x0215, StrainSourceRegistryCodeSequence)                                            \
    X(0x0010, 0x0216, StrainStockSequence)                                                         \
    X(0x0010, 0x0217, StrainSource)                                                                \
    X(0x0010, 0x0218, StrainAdditionalInformation)                                                 \
    X(0x0010, 0x0219, StrainCodeSequence)                                                          \
    X(0x0010, 0x0221, GeneticModificationsSequence)                                                \
    X(0x0010, 0x0222, GeneticModificationsDescription)                                             \
    X(0x0010, 0x0223, GeneticModificationsNomenclature)                                            \
    X(0x0010, 0x0229, GeneticModificationsCodeSequence)                                            \
    X(0x0010, 0x1001, OtherPatientNames)                                                           \
    X(0x0010, 0x1002, OtherPatientIDsSequence)                                                     \
    X(0x0010, 0x1005, PatientBirthName)                                                            \
    X(0x0010, 0x1010, PatientAge)                                                                  \
    X(0x0010, 0x1020, PatientSize)                                                                 \
    X(0x0010, 0x1021, PatientSizeCodeSequence)                                                     \
    X(0x0010, 0x1022, PatientBodyMassIndex)                                                        \
    X(0x0010, 0x1023, MeasuredAPDimension)                                                         \
    X(0x0010, 0x1024, MeasuredLateralDimension)                                                    \
    X(0x0010, 0x1030, PatientWeight)                                                               \
    X(0x0010, 0x1040, PatientAddress)                                                              \
    X(0x0010, 0x1060, PatientMotherBirthName)                                                      \
    X(0x0010, 0x1080, MilitaryRank)                                                                \
    X(0x0010, 0x1081, BranchOfService)                                                             \
    X(0x0010, 0x1100, ReferencedPatientPhotoSequence)                                              \
    X(0x0010, 0x2000, MedicalAlerts)                                                               \
    X(0x0010, 0x2110, Allergies)                                                                   \
    X(0x0010, 0x2150, CountryOfResidence)                                                          \
    X(0x0010, 0x2152, RegionOfResidence)                                                           \
    X(0x0010, 0x2154, PatientTelephoneNumbers)                                                     \
    X(0x0010, 0x2155, PatientTelecomInformation)                                                   \
    X(0x0010, 0x2160, EthnicGroup)                                                                 \
    X(0x0010, 0x2180, Occupation)                                                                  \
    X(0x0010, 0x21A0, SmokingStatus)                                                               \
    X(0x0010, 0x21B0, AdditionalPatientHistory)                                                    \
    X(0x0010, 0x21C0, PregnancyStatus)                                                             \
    X(0x0010, 0x21D0, LastMenstrualDate)                                                           \
    X(0x0010, 0x21F0, PatientReligiousPreference)                                                  \
    X(0x0010, 0x2201, PatientSpeciesDescription)                                                   \
    X(0x0010, 0x2202, PatientSpeciesCodeSequence)                                                  \
    X(0x0010, 0x2203, PatientSexNeutered)                                                          \
    X(0x0010, 0x2210, AnatomicalOrientationType)                                                   \
    X(0x0010, 0x2292, PatientBreedDescription)                                                     \
    X(0x0010, 0x2293, PatientBreedCodeSequence)                                                    \
    X(0x0010, 0x2294, BreedRegistrationSequence)                                                   \
    X(0x0010, 0x2295, BreedRegistrationNumber)                                                     \
    X(0x0010, 0x2296, BreedRegistryCodeSequence)                                                   \
    X(0x0010, 0x2297, ResponsiblePerson)                                                           \
    X(0x0010, 0x2298, ResponsiblePersonRole)                                                       \
    X(0x0010, 0x2299, ResponsibleOrganization)                                                     \
    X(0x0010, 0x4000, PatientComments)                                                             \
    X(0x0010, 0x9431, ExaminedBodyThickness)                                                       \
    X(0x0012, 0x0010, ClinicalTrialSponsorName)                                                    \
    X(0x0012, 0x0020, ClinicalTrialProtocolID)                                                     \
    X(0x0012, 0x0021, ClinicalTrialProtocolName)                                                   \
    X(0x0012, 0x0030, ClinicalTrialSiteID)                                                         \
    X(0x0012, 0x0031, ClinicalTrialSiteName)                                                       \
    X(0x0012, 0x0040, ClinicalTrialSubjectID)                                                      \
    X(0x0012, 0x0042, ClinicalTrialSubjectReadingID)                                               \
    X(0x0012, 0x0050, ClinicalTrialTimePointID)                                                    \
    X(0x0012, 0x0051, ClinicalTrialTimePointDescription)                                           \
    X(0x0012, 0x0052, LongitudinalTemporalOffsetFromEvent)                                         \
    X(0x0012, 0x0053, LongitudinalTemporalEventType)                                               \
    X(0x0012, 0x0060, ClinicalTrialCoordinatingCenterName)                                         \
    X(0x0012, 0x0062, PatientIdentityRemoved)                                                      \
    X(0x0012, 0x0063, DeidentificationMethod)                                                      \
    X(0x0012, 0x0064, DeidentificationMethodCodeSequence)                                          \
    X(0x0012, 0x0071, ClinicalTrialSeriesID)                                                       \
    X(0x0012, 0x0072, ClinicalTrialSeriesDescription)                                              \
    X(0x0012, 0x0081, ClinicalTrialProtocolEthicsCommitteeName)                                    \
    X(0x0012, 0x0082, ClinicalTrialProtocolEthicsCommitteeApprovalNumber)                          \
    X(0x0012, 0x0083, ConsentForClinicalTrialUseSequence)                                          \
    X(0x0012, 0x0084, DistributionType)                                                            \
    X(0x0012, 0x0085, ConsentForDistributionFlag)                                                  \
    X(0x0012, 0x0086, EthicsCommitteeApprovalEffectivenessStartDate)                               \
    X(0x0012, 0x0087, EthicsCommitteeApprovalEffectivenessEndDate)                                 \
    X(0x0016, 0x0001, WhitePoint)                                                                  \
    X(0x0016, 0x0002, PrimaryChromaticities)                                                       \
    X(0x0016, 0x0003, BatteryLevel)                                                                \
    X(0x0016, 0x0004, ExposureTimeInSeconds)                                                       \
    X(0x0016, 0x0005, FNumber)                                                                     \
    X(0x0016, 0x0006, OECFRows)                                                                    \
    X(0x0016, 0x0007, OECFColumns)                                                                 \
    X(0x0016, 0x0008, OECFColumnNames)                                                             \
    X(0x0016, 0x0009, OECFValues)                                                                  \
    X(0x0016, 0x000A, SpatialFrequencyResponseRows)                                                \
    X(0x0016, 0x000B, SpatialFrequencyResponseColumns)                                             \
    X(0x0016, 0x000C, SpatialFrequencyResponseColumnNames)                                         \
    X(0x0016, 0x000D, SpatialFrequencyResponseValues)                                              \
    X(0x0016, 0x000E, ColorFilterArrayPatternRows)                                                 \
    X(0x0016, 0x000F, ColorFilterArrayPatternColumns)                                              \
    X(0x0016, 0x0010, ColorFilterArrayPatternValues)                                               \
    X(0x0016, 0x0011, FlashFiringStatus)                                                           \
    X(0x0016, 0x0012, FlashReturnStatus)                                                           \
    X(0x0016, 0x0013, FlashMode)                                                                   \
    X(0x0016, 0x0014, FlashFunctionPresent)                                                        \
    X(0x0016, 0x0015, FlashRedEyeMode)                                                             \
    X(0x0016, 0x0016, ExposureProgram)                                                             \
    X(0x0016, 0x0017, SpectralSensitivity)                                                         \
    X(0x0016, 0x0018, PhotographicSensitivity)                                                     \
    X(0x0016, 0x0019, SelfTimerMode)                                                               \
    X(0x0016, 0x001A, SensitivityType)                                                             \
    X(0x0016, 0x001B, StandardOutputSensitivity)                                                   \
    X(0x0016, 0x001C, RecommendedExposureIndex)                                                    \
    X(0x0016, 0x001D, ISOSpeed)                                                                    \
    X(0x0016, 0x001E, ISOSpeedLatitudeyyy)                                                         \
    X(0x0016, 0x001F, ISOSpeedLatitudezzz)                                                         \
    X(0x0016, 0x0020, EXIFVersion)                                                                 \
    X(0x0016, 0x0021, ShutterSpeedValue)                                                           \
    X(0x0016, 0x0022, ApertureValue)                                                               \
    X(0x0016, 0x0023, BrightnessValue)                                                             \
    X(0x0016, 0x0024, ExposureBiasValue)                                                           \
    X(0x0016, 0x0025, MaxApertureValue)                                                            \
    X(0x0016, 0x0026, SubjectDistance)                                                             \
    X(0x0016, 0x0027, MeteringMode)                                                                \
    X(0x0016, 0x0028, LightSource)                                                                 \
    X(0x0016, 0x0029, FocalLength)                                                                 \
    X(0x0016, 0x002A, SubjectArea)                                                                 \
    X(0x0016, 0x002B, MakerNote)                                                                   \
    X(0x0016, 0x0030, Temperature)                                                                 \
    X(0x0016, 0x0031, Humidity)                                                                    \
    X(0x0016, 0x0032, Pressure)                                                                    \
    X(0x0016, 0x0033, WaterDepth)                                                                  \
    X(0x0016, 0x0034, Acceleration)                                                                \
    X(0x0016, 0x0035, CameraElevationAngle)                                                        \
    X(0x0016, 0x0036, FlashEnergy)                                                                 \
    X(0x0016, 0x0037, SubjectLocation)                                                             \
    X(0x0016, 0x0038, PhotographicExposureIndex)                                                   \
    X(0x0016, 0x0039, SensingMethod)                                                               \
    X(0x0016, 0x003A, FileSource)                                                                  \
    X(0x0016, 0x003B, SceneType)                                                                   \
    X(0x0016, 0x0041, CustomRendered)                                                              \
    X(0x0016, 0x0042, ExposureMode)                                                                \
    X(0x0016, 0x0043, WhiteBalance)                                                                \
    X(0x0016, 0x0044, DigitalZoomRatio)                                                            \
    X(0x0016, 0x0045, FocalLengthIn35mmFilm)                                                       \
    X(0x0016, 0x0046, SceneCaptureType)                                                            \
    X(0x0016, 0x0047, GainControl)                                                                 \
    X(0x0016, 0x0048, Contrast)                                                                    \
    X(0x0016, 0x0049, Saturation)                                                                  \
    X(0x0016, 0x004A, Sharpness)                                                                   \
    X(0x0016, 0x004B, DeviceSettingDescription)                                                    \
    X(0x0016, 0x004C, SubjectDistanceRange)                                                        \
    X(0x0016, 0x004D, CameraOwnerName)                                                             \
    X(0x0016, 0x004E, LensSpecification)                                                           \
    X(0x0016, 0x004F, LensMake)                                                                    \
    X(0x0016, 0x0050, LensModel)                                                                   \
    X(0x0016, 0x0051, LensSerialNumber)                                                            \
    X(0x0016, 0x0061, InteroperabilityIndex)                                                       \
    X(0x0016, 0x0062, InteroperabilityVersion)                                                     \
    X(0x0016, 0x0070, GPSVersionID)                                                                \
    X(0x0016, 0x0071, GPSLatitudeRef)                                                              \
    X(0x0016, 0x0072, GPSLatitude)                                                                 \
    X(0x0016, 0x0073, GPSLongitudeRef)                                                             \
    X(0x0016, 0x0074, GPSLongitude)                                                                \
    X(0x0016, 0x0075, GPSAltitudeRef)                                                              \
    X(0x0016, 0x0076, GPSAltitude)                                                                 \
    X(0x0016, 0x0077, GPSTimeStamp)                                                                \
    X(0x0016, 0x0078, GPSSatellites)                                                               \
    X(0x0016, 0x0079, GPSStatus)                                                                   \
    X(0x0016, 0x007A, GPSMeasureMode)                                                              \
    X(0x0016, 0x007B, GPSDOP)                                                                      \
    X(0x0016, 0x007C, GPSSpeedRef)                                                                 \
    X(0x0016, 0x007D, GPSSpeed)                                                                    \
    X(0x0016, 0x007E, GPSTrackRef)                                                                 \
    X(0x0016, 0x007F, GPSTrack)                                                                    \
    X(0x0016, 0x0080, GPSImgDirectionRef)                                                          \
    X(0x0016, 0x0081, GPSImgDirection)                                                             \
    X(0x0016, 0x0082, GPSMapDatum)                                                                 \
    X(0x0016, 0x0083, GPSDestLatitudeRef)                                                          \
    X(0x0016, 0x0084, GPSDestLatitude)                                                             \
    X(0x0016, 0x0085, GPSDestLongitudeRef)                                                         \
    X(0x0016, 0x0086, GPSDestLongitude)                                                            \
    X(0x0016, 0x0087, GPSDestBearingRef)                                                           \
    X(0x0016, 0x0088, GPSDestBearing)                                                              \
    X(0x0016, 0x0089, GPSDestDistanceRef)                                                          \
    X(0x0016, 0x008A, GPSDestDistance)                                                             \
    X(0x0016, 0x008B, GPSProcessingMethod)                                                         \
    X(0x0016, 0x008C, GPSAreaInformation)                                                          \
    X(0x0016, 0x008D, GPSDateStamp)                                                                \
    X(0x0016, 0x008E, GPSDifferential)                                                             \
    X(0x0016, 0x1001, LightSourcePolarization)                                                     \
    X(0x0016, 0x1002, EmitterColorTemperature)                                                     \
    X(0x0016, 0x1003, ContactMethod)                                                               \
    X(0x0016, 0x1004, ImmersionMedia)                                                              \
    X(0x0016, 0x1005, OpticalMagnificationFactor)                                                  \
    X(0x0018, 0x0010, ContrastBolusAgent)                                                          \
    X(0x0018, 0x0012, ContrastBolusAgentSequence)                                                  \
    X(0x0018, 0x0013, ContrastBolusT1Relaxivity)                                                   \
    X(0x0018, 0x0014, ContrastBolusAdministrationRouteSequence)                                    \
    X(0x0018, 0x0015, BodyPartExamined)                                                            \
    X(0x0018, 0x0020, ScanningSequence)                                                            \
    X(0x0018, 0x0021, SequenceVariant)                                                             \
    X(0x0018, 0x0022, ScanOptions)                                                                 \
    X(0x0018, 0x0023, MRAcquisitionType)                                                           \
    X(0x0018, 0x0024, SequenceName)                                                                \
    X(0x0018, 0x0050, SliceThickness)                                                              \
    X(0x0018, 0x0088, SpacingBetweenSlices)                                                        \
    X(0x0018, 0x1063, FrameTime)                                                                   \
    X(0x0018, 0x5100, PatientPosition)                                                             \
    X(0x0018, 0x6056, NumberOfTableEntries)                                                        \
    X(0x0018, 0x9524, ApplicationName)                                                             \
    X(0x0020, 0x000D, StudyInstanceUID)                                                            \
    X(0x0020, 0x000E, SeriesInstanceUID)                                                           \
    X(0x0020, 0x0010, StudyID)                                                                     \
    X(0x0020, 0x0011, SeriesNumber)                                                                \
    X(0x0020, 0x0012, AcquisitionNumber)                                                           \
    X(0x0020, 0x0013, InstanceNumber)                                                              \
    X(0x0020, 0x0019, ItemNumber)                                                                  \
    X(0x0020, 0x0020, PatientOrientation)                                                          \
    X(0x0020, 0x0027, PyramidLabel)                                                                \
    X(0x0020, 0x0032, ImagePositionPatient)                                                        \
    X(0x0020, 0x0037, ImageOrientationPatient)                                                     \
    X(0x0020, 0x0052, FrameOfReferenceUID)                                                         \
    X(0x0020, 0x0060, Laterality)                                                                  \
    X(0x0020, 0x0062, ImageLaterality)                                                             \
    X(0x0020, 0x0100, TemporalPositionIdentifier)                                                  \
    X(0x0020, 0x0105, NumberOfTemporalPositions)                                                   \
    X(0x0020, 0x0110, TemporalResolution)                                                          \
    X(0x0020, 0x0200, SynchronizationFrameOfReferenceUID)                                          \
    X(0x0020, 0x0242, SOPInstanceUIDOfConcatenationSource)                                         \
    X(0x0020, 0x1002, ImagesInAcquisition)                                                         \
    X(0x0020, 0x103F, TargetPositionReferenceIndicator)                                            \
    X(0x0020, 0x1040, PositionReferenceIndicator)                                                  \
    X(0x0020, 0x1041, SliceLocation)                                                               \
    X(0x0020, 0x1200, NumberOfPatientRelatedStudies)                                               \
    X(0x0020, 0x1202, NumberOfPatientRelatedSeries)                                                \
    X(0x0020, 0x1204, NumberOfPatientRelatedInstances)                                             \
    X(0x0020, 0x1206, NumberOfStudyRelatedSeries)                                                  \
    X(0x0020, 0x1208, NumberOfStudyRelatedInstances)                                               \
    X(0x0020, 0x1209, NumberOfSeriesRelatedInstances)                                              \
    X(0x0020, 0x4000, ImageComments)                                                               \
    X(0x0020, 0x9056, StackID)                                                                     \
    X(0x0020, 0x9057, InStackPositionNumber)                                                       \
    X(0x0020, 0x9071, FrameAnatomySequence)                                                        \
    X(0x0020, 0x9072, FrameLaterality)                                                             \
    X(0x0020, 0x9111, FrameContentSequence)                                                        \
    X(0x0020, 0x9113, PlanePositionSequence)                                                       \
    X(0x0020, 0x9116, PlaneOrientationSequence)                                                    \
    X(0x0020, 0x9128, TemporalPositionIndex)                                                       \
    X(0x0020, 0x9153, NominalCardiacTriggerDelayTime)                                              \
    X(0x0020, 0x9154, NominalCardiacTriggerTimePriorToRPeak)                                       \
    X(0x0020, 0x9155, ActualCardiacTriggerTimePriorToRPeak)                                        \
    X(0x0020, 0x9156, FrameAcquisitionNumber)                                                      \
    X(0x0020, 0x9157, DimensionIndexValues)                                                        \
    X(0x0020, 0x9158, FrameComments)                                                               \
    X(0x0020, 0x9161, ConcatenationUID)                                                            \
    X(0x0020, 0x9162, InConcatenationNumber)                                                       \
    X(0x0020, 0x9163, InConcatenationTotalNumber)                                                  \
    X(0x0020, 0x9164, DimensionOrganizationUID)                                                    \
    X(0x0020, 0x9165, DimensionIndexPointer)                                                       \
    X(0x0020, 0x9167, FunctionalGroupPointer)                                                      \
    X(0x0020, 0x9170, UnassignedSharedConvertedAttributesSequence)                                 \
    X(0x0020, 0x9171, UnassignedPerFrameConvertedAttributesSequence)                               \
    X(0x0020, 0x9172, ConversionSourceAttributesSequence)                                          \
    X(0x0020, 0x9213, DimensionIndexPrivateCreator)                                                \
    X(0x0020, 0x9221, DimensionOrganizationSequence)                                               \
    X(0x0020, 0x9222, DimensionIndexSequence)                                                      \
    X(0x0020, 0x9228, ConcatenationFrameOffsetNumber)                                              \
    X(0x0020, 0x9238, FunctionalGroupPrivateCreator)                                               \
    X(0x0020, 0x9241, NominalPercentageOfCardiacPhase)                                             \
    X(0x0020, 0x9245, NominalPercentageOfRespiratoryPhase)                                         \
    X(0x0020, 0x9246, StartingRespiratoryAmplitude)                                                \
    X(0x0020, 0x9247, StartingRespiratoryPhase)                                                    \
    X(0x0020, 0x9248, EndingRespiratoryAmplitude)                                                  \
    X(0x0020, 0x9249, EndingRespiratoryPhase)                                                      \
    X(0x0020, 0x9250, RespiratoryTriggerType)                                                      \
    X(0x0020, 0x9251, RRIntervalTimeNominal)                                                       \
    X(0x0020, 0x9252, ActualCardiacTriggerDelayTime)                                               \
    X(0x0020, 0x9253, RespiratorySynchronizationSequence)                                          \
    X(0x0020, 0x9254, RespiratoryIntervalTime)                                                     \
    X(0x0020, 0x9255, NominalRespiratoryTriggerDelayTime)                                          \
    X(0x0020, 0x9256, RespiratoryTriggerDelayThreshold)                                            \
    X(0x0020, 0x9257, ActualRespiratoryTriggerDelayTime)                                           \
    X(0x0020, 0x9301, ImagePositionVolume)                                                         \
    X(0x0020, 0x9302, ImageOrientationVolume)                                                      \
    X(0x0020, 0x9307, UltrasoundAcquisitionGeometry)                                               \
    X(0x0020, 0x9308, ApexPosition)                                                                \
    X(0x0020, 0x9309, VolumeToTransducerMappingMatrix)                                             \
    X(0x0020, 0x930A, VolumeToTableMappingMatrix)                                                  \
    X(0x0020, 0x930B, VolumeToTransducerRelationship)                                              \
    X(0x0020, 0x930C, PatientFrameOfReferenceSource)                                               \
    X(0x0020, 0x930D, TemporalPositionTimeOffset)                                                  \
    X(0x0020, 0x930E, PlanePositionVolumeSequence)                                                 \
    X(0x0020, 0x930F, PlaneOrientationVolumeSequence)                                              \
    X(0x0020, 0x9310, TemporalPositionSequence)                                                    \
    X(0x0020, 0x9311, DimensionOrganizationType)                                                   \
    X(0x0020, 0x9312, VolumeFrameOfReferenceUID)                                                   \
    X(0x0020, 0x9313, TableFrameOfReferenceUID)                                                    \
    X(0x0020, 0x9421, DimensionDescriptionLabel)                                                   \
    X(0x0020, 0x9450, PatientOrientationInFrameSequence)                                           \
    X(0x0020, 0x9453, FrameLabel)                                                                  \
    X(0x0020, 0x9518, AcquisitionIndex)                                                            \
    X(0x0020, 0x9529, ContributingSOPInstancesReferenceSequence)                                   \
    X(0x0020, 0x9536, ReconstructionIndex)                                                         \
    X(0x0028, 0x0002, SamplesPerPixel)                                                             \
    X(0x0028, 0x0003, SamplesPerPixelUsed)                                                         \
    X(0x0028, 0x0004, PhotometricInterpretation)                                                   \
    X(0x0028, 0x0006, PlanarConfiguration)                                                         \
    X(0x0028, 0x0008, NumberOfFrames)                                                              \
    X(0x0028, 0x0009, FrameIncrementPointer)                                                       \
    X(0x0028, 0x000A, FrameDimensionPointer)                                                       \
    X(0x0028, 0x0010, Rows)                                                                        \
    X(0x0028, 0x0011, Columns)                                                                     \
    X(0x0028, 0x0014, UltrasoundColorDataPresent)                                                  \
    X(0x0028, 0x0030, PixelSpacing)                                                                \
    X(0x0028, 0x0031, ZoomFactor)                                                                  \
    X(0x0028, 0x0032, ZoomCenter)                                                                  \
    X(0x0028, 0x0034, PixelAspectRatio)                                                            \
    X(0x0028, 0x0051, CorrectedImage)                                                              \
    X(0x0028, 0x0100, BitsAllocated)                                                               \
    X(0x0028, 0x0101, BitsStored)                                                                  \
    X(0x0028, 0x0102, HighBit)                                                                     \
    X(0x0028, 0x0103, PixelRepresentation)                                                         \
    X(0x0028, 0x0106, SmallestImagePixelValue)                                                     \
    X(0x0028, 0x0107, LargestImagePixelValue)                                                      \
    X(0x0028, 0x0108, SmallestPixelValueInSeries)                                                  \
    X(0x0028, 0x0109, LargestPixelValueInSeries)                                                   \
    X(0x0028, 0x0120, PixelPaddingValue)                                                           \
    X(0x0028, 0x0121, PixelPaddingRangeLimit)                                                      \
    X(0x0028, 0x0122, FloatPixelPaddingValue)                                                      \
    X(0x0028, 0x0123, DoubleFloatPixelPaddingValue)                                                \
    X(0x0028, 0x0124, FloatPixelPaddingRangeLimit)                                                 \
    X(0x0028, 0x0125, DoubleFloatPixelPaddingRangeLimit)                                           \
    X(0x0028, 0x0300, QualityControlImage)                                                         \
    X(0x0028, 0x0301, BurnedInAnnotation)                                                          \
    X(0x0028, 0x0302, RecognizableVisualFeatures)                                                  \
    X(0x0028, 0x0303, LongitudinalTemporalInformationModified)                                     \
    X(0x0028, 0x0304, ReferencedColorPaletteInstanceUID)                                           \
    X(0x0028, 0x0A02, PixelSpacingCalibrationType)                                                 \
    X(0x0028, 0x0A04, PixelSpacingCalibrationDescription)                                          \
    X(0x0028, 0x1040, PixelIntensityRelationship)                                                  \
    X(0x0028, 0x1041, PixelIntensityRelationshipSign)                                              \
    X(0x0028, 0x1050, WindowCenter)                                                                \
    X(0x0028, 0x1051, WindowWidth)                                                                 \
    X(0x0028, 0x1052, RescaleIntercept)                                                            \
    X(0x0028, 0x1053, RescaleSlope)                                                                \
    X(0x0028, 0x1054, RescaleType)                                                                 \
    X(0x0028, 0x1055, WindowCenterWidthExplanation)                                                \
    X(0x0028, 0x1056, VOILUTFunction)                                                              \
    X(0x0028, 0x1090, RecommendedViewingMode)                                                      \
    X(0x0028, 0x1101, RedPaletteColorLookupTableDescriptor)                                        \
    X(0x0028, 0x1102, GreenPaletteColorLookupTableDescriptor)                                      \
    X(0x0028, 0x1103, BluePaletteColorLookupTableDescriptor)                                       \
    X(0x0028, 0x1104, AlphaPaletteColorLookupTableDescriptor)                                      \
    X(0x0028, 0x1199, PaletteColorLookupTableUID)                                                  \
    X(0x0028, 0x1201, RedPaletteColorLookupTableData)                                              \
    X(0x0028, 0x1202, GreenPaletteColorLookupTableData)                                            \
    X(0x0028, 0x1203, BluePaletteColorLookupTableData)                                             \
    X(0x0028, 0x1204, AlphaPaletteColorLookupTableData)                                            \
    X(0x0028, 0x1221, SegmentedRedPaletteColorLookupTableData)                                     \
    X(0x0028, 0x1222, SegmentedGreenPaletteColorLookupTableData)                                   \
    X(0x0028, 0x1223, SegmentedBluePaletteColorLookupTableData)                                    \
    X(0x0028, 0x1224, SegmentedAlphaPaletteColorLookupTableData)                                   \
    X(0x0028, 0x1230, StoredValueColorRangeSequence)                                               \
    X(0x0028, 0x1231, MinimumStoredValueMapped)                                                    \
    X(0x0028, 0x1232, MaximumStoredValueMapped)                                                    \
    X(0x0028, 0x1300, BreastImplantPresent)                                                        \
    X(0x0028, 0x1350, PartialView)                                                                 \
    X(0x0028, 0x1351, PartialViewDescription)                                                      \
    X(0x0028, 0x1352, PartialViewCodeSequence)                                                     \
    X(0x0028, 0x135A, SpatialLocationsPreserved)                                                   \
    X(0x0028, 0x1401, DataFrameAssignmentSequence)                                                 \
    X(0x0028, 0x1402, DataPathAssignment)                                                          \
    X(0x0028, 0x1403, BitsMappedToColorLookupTable)                                                \
    X(0x0028, 0x1404, BlendingLUT1Sequence)                                                        \
    X(0x0028, 0x1405, BlendingLUT1TransferFunction)                                                \
    X(0x0028, 0x1406, BlendingWeightConstant)                                                      \
    X(0x0028, 0x1407, BlendingLookupTableDescriptor)                                               \
    X(0x0028, 0x1408, BlendingLookupTableData)                                                     \
    X(0x0028, 0x140B, EnhancedPaletteColorLookupTableSequence)                                     \
    X(0x0028, 0x140C, BlendingLUT2Sequence)                                                        \
    X(0x0028, 0x140D, BlendingLUT2TransferFunction)                                                \
    X(0x0028, 0x140E, DataPathID)                                                                  \
    X(0x0028, 0x140F, RGBLUTTransferFunction)                                                      \
    X(0x0028, 0x1410, AlphaLUTTransferFunction)                                                    \
    X(0x0028, 0x2000, ICCProfile)                                                                  \
    X(0x0028, 0x2002, ColorSpace)                                                                  \
    X(0x0028, 0x2110, LossyImageCompression)                                                       \
    X(0x0028, 0x2112, LossyImageCompressionRatio)                                                  \
    X(0x0028, 0x2114, LossyImageCompressionMethod)                                                 \
    X(0x0028, 0x3000, ModalityLUTSequence)                                                         \
    X(0x0028, 0x3002, LUTDescriptor)                                                               \
    X(0x0028, 0x3003, LUTExplanation)                                                              \
    X(0x0028, 0x3004, ModalityLUTType)                                                             \
    X(0x0028, 0x3006, LUTData)                                                                     \
    X(0x0028, 0x3010, VOILUTSequence)                                                              \
    X(0x0028, 0x3110, SoftcopyVOILUTSequence)                                                      \
    X(0x0028, 0x6010, RepresentativeFrameNumber)                                                   \
    X(0x0028, 0x6020, FrameNumbersOfInterest)                                                      \
    X(0x0028, 0x6022, FrameOfInterestDescription)                                                  \
    X(0x0028, 0x6023, FrameOfInterestType)                                                         \
    X(0x0028, 0x6040, RWavePointer)                                                                \
    X(0x0028, 0x6100, MaskSubtractionSequence)                                                     \
    X(0x0028, 0x6101, MaskOperation)                                                               \
    X(0x0028, 0x6102, ApplicableFrameRange)                                                        \
    X(0x0028, 0x6110, MaskFrameNumbers)                                                            \
    X(0x0028, 0x6112, ContrastFrameAveraging)                                                      \
    X(0x0028, 0x6114, MaskSubPixelShift)                                                           \
    X(0x0028, 0x6120, TIDOffset)                                                                   \
    X(0x0028, 0x6190, MaskOperationExplanation)                                                    \
    X(0x0028, 0x7000, EquipmentAdministratorSequence)                                              \
    X(0x0028, 0x7001, NumberOfDisplaySubsystems)                                                   \
    X(0x0028, 0x7002, CurrentConfigurationID)                                                      \
    X(0x0028, 0x7003, DisplaySubsystemID)                                                          \
    X(0x0028, 0x7004, DisplaySubsystemName)                                                        \
    X(0x0028, 0x7005, DisplaySubsystemDescription)                                                 \
    X(0x0028, 0x7006, SystemStatus)                                                                \
    X(0x0028, 0x7007, SystemStatusComment)                                                         \
    X(0x0028, 0x7008, TargetLuminanceCharacteristicsSequence)                                      \
    X(0x0028, 0x7009, LuminanceCharacteristicsID)                                                  \
    X(0x0028, 0x700A, DisplaySubsystemConfigurationSequence)                                       \
    X(0x0028, 0x700B, ConfigurationID)                                                             \
    X(0x0028, 0x700C, ConfigurationName)                                                           \
    X(0x0028, 0x700D, ConfigurationDescription)                                                    \
    X(0x0028, 0x700E, ReferencedTargetLuminanceCharacteristicsID)                                  \
    X(0x0028, 0x700F, QAResultsSequence)                                                           \
    X(0x0028, 0x7010, DisplaySubsystemQAResultsSequence)                                           \
    X(0x0028, 0x7011, ConfigurationQAResultsSequence)                                              \
    X(0x0028, 0x7012, MeasurementEquipmentSequence)                                                \
    X(0x0028, 0x7013, MeasurementFunctions)                                                        \
    X(0x0028, 0x7014, MeasurementEquipmentType)                                                    \
    X(0x0028, 0x7015, VisualEvaluationResultSequence)                                              \
    X(0x0028, 0x7016, DisplayCalibrationResultSequence)                                            \
    X(0x0028, 0x7017, DDLValue)                                                                    \
    X(0x0028, 0x7018, CIExyWhitePoint)                                                             \
    X(0x0028, 0x7019, DisplayFunctionType)                                                         \
    X(0x0028, 0x701A, GammaValue)                                                                  \
    X(0x0028, 0x701B, NumberOfLuminancePoints)                                                     \
    X(0x0028, 0x701C, LuminanceResponseSequence)                                                   \
    X(0x0028, 0x701D, TargetMinimumLuminance)                                                      \
    X(0x0028, 0x701E, TargetMaximumLuminance)                                                      \
    X(0x0028, 0x701F, LuminanceValue)                                                              \
    X(0x0028, 0x7020, LuminanceResponseDescription)                                                \
    X(0x0028, 0x7021, WhitePointFlag)                                                              \
    X(0x0028, 0x7022, DisplayDeviceTypeCodeSequence)                                               \
    X(0x0028, 0x7023, DisplaySubsystemSequence)                                                    \
    X(0x0028, 0x7024, LuminanceResultSequence)                                                     \
    X(0x0028, 0x7025, AmbientLightValueSource)                                                     \
    X(0x0028, 0x7026, MeasuredCharacteristics)                                                     \
    X(0x0028, 0x7027, LuminanceUniformityResultSequence)                                           \
    X(0x0028, 0x7028, VisualEvaluationTestSequence)                                                \
    X(0x0028, 0x7029, TestResult)                                                                  \
    X(0x0028, 0x702A, TestResultComment)                                                           \
    X(0x0028, 0x702B, TestImageValidation)                                                         \
    X(0x0028, 0x702C, TestPatternCodeSequence)                                                     \
    X(0x0028, 0x702D, MeasurementPatternCodeSequence)                                              \
    X(0x0028, 0x702E, VisualEvaluationMethodCodeSequence)                                          \
    X(0x0028, 0x7FE0, PixelDataProviderURL)                                                        \
    X(0x0028, 0x9001, DataPointRows)                                                               \
    X(0x0028, 0x9002, DataPointColumns)                                                            \
    X(0x0028, 0x9003, SignalDomainColumns)                                                         \
    X(0x0028, 0x9108, DataRepresentation)                                                          \
    X(0x0028, 0x9110, PixelMeasuresSequence)                                                       \
    X(0x0028, 0x9132, FrameVOILUTSequence)                                                         \
    X(0x0028, 0x9145, PixelValueTransformationSequence)                                            \
    X(0x0028, 0x9235, SignalDomainRows)                                                            \
    X(0x0028, 0x9411, DisplayFilterPercentage)                                                     \
    X(0x0028, 0x9415, FramePixelShiftSequence)                                                     \
    X(0x0028, 0x9416, SubtractionItemID)                                                           \
    X(0x0028, 0x9422, PixelIntensityRelationshipLUTSequence)                                       \
    X(0x0028, 0x9443, FramePixelDataPropertiesSequence)                                            \
    X(0x0028, 0x9444, GeometricalProperties)                                                       \
    X(0x0028, 0x9445, GeometricMaximumDistortion)                                                  \
    X(0x0028, 0x9446, ImageProcessingApplied)                                                      \
    X(0x0028, 0x9454, MaskSelectionMode)                                                           \
    X(0x0028, 0x9474, LUTFunction)                                                                 \
    X(0x0028, 0x9478, MaskVisibilityPercentage)                                                    \
    X(0x0028, 0x9501, PixelShiftSequence)                                                          \
    X(0x0028, 0x9502, RegionPixelShiftSequence)                                                    \
    X(0x0028, 0x9503, VerticesOfTheRegion)                                                         \
    X(0x0028, 0x9505, MultiFramePresentationSequence)                                              \
    X(0x0028, 0x9506, PixelShiftFrameRange)                                                        \
    X(0x0028, 0x9507, LUTFrameRange)                                                               \
    X(0x0028, 0x9520, ImageToEquipmentMappingMatrix)                                               \
    X(0x0028, 0x9537, EquipmentCoordinateSystemIdentification)                                     \
    X(0x0040, 0xA121, Date)                                                                        \
    X(0x0040, 0xA122, Time)                                                                        \
    X(0x0040, 0xA124, UID)                                                                         \
    X(0x0042, 0x0010, DocumentTitle)                                                               \
    X(0x0054, 0x1001, Units)                                                                       \
    X(0x0054, 0x1330, ImageIndex)                                                                  \
    X(0x0070, 0x1305, Plane)                                                                       \
    X(0x0400, 0x0120, Signature)                                                                   \
    X(0x2010, 0x0140, Trim)                                                                        \
    X(0x2100, 0x0140, DestinationAE)                                                               \
    X(0x7FE0, 0x0001, ExtendedOffsetTable)                                                         \
    X(0x7FE0, 0x0002, ExtendedOffsetTableLengths)                                                  \
    X(0x7FE0, 0x0008, FloatPixelData)                                                              \
    X(0x7FE0, 0x0009, DoubleFloatPixelData)                                                        \
    X(0x7FE0, 0x0010, PixelData)                                                                   \
    X(0xFFFE, 0xE000, Item)

// Each table row becomes the enumerator dc<keyword>, numbered from 0 in row order, so an
// identifier is the row's position. dcElementIdTypeCount equals the number of rows, and valid
// identifiers are 0 through count - 1. The fixed int type matches the int that dcFindElementIdType
// and dcGetElementTag exchange with C callers.
enum ElementIdType : int {
// Only the keyword is used here; group and element are ignored and serve other expansions of the
// same table.
#define MORVEL32_ELEMENT_ID(group, element, keyword) dc##keyword,
    MORVEL32_ELEMENT_TABLE(MORVEL32_ELEMENT_ID)
#undef MORVEL32_ELEMENT_ID
        dcElementIdTypeCount
};

// Any row inserted or removed above one of these attributes shifts its number and stops the build.
// A row added before SOPInstanceUID makes it 81. PatientName and PatientID must stay adjacent at
// 158 and 159, so a row placed between tags (0010,0010) and (0010,0020) breaks both.
static_assert(dcSOPInstanceUID == 80 && dcModality == 100 && dcPatientName == 158 &&
              dcPatientID == 159 && dcPatientBirthDate == 161 && dcPatientSex == 163 &&
              dcStudyInstanceUID == 373 && dcSeriesInstanceUID == 374);

// Kind of a node and byte order of a stand-alone node: only the empty root data set
// DCT_Node(0, 0, 0, 0, 255, 0) is built by callers; the library makes all other nodes.
enum NodeType : int { dcDataSetNode = 0, dcElementNode = 1, dcSequenceNode = 2, dcItemNode = 3 };
// Byte order of a node; callers building a root pass 0, little endian.
enum EndianType : int { dcLittleEndian = 0, dcBigEndian = 1 };

// Flags of dcOpenDataSetFile. The last two read every attribute; values above 4 KiB (pixel
// data) are read from the file only when asked for, so a 200 MB file opens in milliseconds
// either way. The first reads nothing from the data set's Pixel Data on: for a scan of many
// files that needs their attributes only (such a tree is not saved).
// dcOpenPartTen may be added to any of them: a file that does not begin with a 128-byte
// preamble and "DICM" (dcIsDicomFile's test) is then refused before anything is parsed, so a
// caller that takes Part 10 files only needs no open of its own to test them.
// Files may be opened on several threads at once; each tree is used by one thread at a time.
enum : unsigned {
    // A single bit, combined with one of the reading modes by OR; dcOpenAttributes | dcOpenPartTen
    // is 65. Each flag is its own bit, so no combination collides with another mode.
    dcOpenPartTen = 1,
    // A tree opened this way has no Pixel Data node, and SaveDataSetAs returns 0 for it.
    dcOpenHeader = 16,      // attributes in front of the Pixel Data only, no Pixel Data node
    // Values above 4 KiB stay in the file until asked for; the Pixel Data node already knows where
    // each frame lies.
    dcOpenAttributes = 64,  // attributes readable, Pixel Data node with its frame positions
    // Same deferred reading of large values as dcOpenAttributes, but pixel values can be read as
    // well.
    dcOpenEverything = 512, // everything readable, pixel values included
};

// Options of DCT_Node::SaveDataSetAs.
enum : int {
    // Zero is the value passed when a file should be written back in its original transfer syntax.
    dcSaveModifiedCopy = 0,   // same transfer syntax as read; meta header brought up to date
    // Rewrites the data in Explicit VR Little Endian, whatever syntax it was read in.
    dcSaveExplicitLittle = 4, // Explicit VR Little Endian, meta group as the data set gives it
};

// One fragment of encapsulated pixel data: absolute file offset of its first byte and its length.
struct DCT_Fragment {
    // Absolute within the file, so a caller can seek to it directly. As an unsigned value it is
    // limited to what unsigned holds, below 4 GiB where unsigned is 32 bits.
    unsigned offset;
    // Bytes of this fragment alone. A frame made of several fragments needs the lengths of all of
    // them.
    unsigned length;
};

// One node of a data-set tree: the root data set, an element, a sequence or a sequence item.
// Nodes belong to their root; only roots are deleted (dcCloseDataSet or delete).
class DCT_Node {
public:
    // Value length in bytes as stored (texts without terminator, padded to an even length); for
    // a sequence or item its encoded length, for encapsulated pixel data its bytes in the file.
    unsigned int valueLength = 0;
    // File offset: of an item, its first element (DICOMDIR record link + 8); of an element, its
    // tag; 0 for nodes that were not read from a file.
    unsigned int filePosition = 0;
    // Next item of the same sequence, next element of the same item or data set; null at the end.
    DCT_Node* nextSibling = nullptr;

    // (0, 0, 0, 0, 255, 0) makes an empty root data set, to be filled with InsertNode and saved.
    // Other arguments are reserved and make the same empty root.
    DCT_Node(NodeType type, EndianType endian, unsigned short group, unsigned short element,
             unsigned char vr, unsigned int length);
    // Only a root may be deleted; a node reached through FindNode, SeqGetHead, GetFirstChild or
    // InsertNode belongs to its root's tree and must not be deleted on its own.
    ~DCT_Node();
    // Copying is refused, so each node object stays the single handle on its Impl; nodes are
    // passed around by pointer.
    DCT_Node(const DCT_Node&) = delete;
    DCT_Node& operator=(const DCT_Node&) = delete;

    // Child of this data set or item (group 0002 included for a root), or null.
    DCT_Node* FindNode(ElementIdType id) const;
    // The form for attributes without an identifier, such as directory record offsets.
    // FindNode(0x7FE0, 0x0010) finds the same node as FindNode(dcPixelData). Only direct children
    // are searched; attributes inside a sequence are reached by walking its items.
    DCT_Node* FindNode(unsigned short group, unsigned short element) const;
    // First item of a sequence (walk on with nextSibling), or null; first child of a data set/item.
    DCT_Node* SeqGetHead() const;
    // With nextSibling, this visits every child of a data set or item in order, until it reaches
    // null.
    DCT_Node* GetFirstChild() const;

    // Tag and value representation ("PN", "SQ"; "" for a data set or item) of this node.
    unsigned short GetGroup() const;
    // Together with GetGroup this gives the tag, which dcFindElementIdType can turn back into an
    // identifier, or -1 for attributes outside the table.
    unsigned short GetElement() const;
    // Tells roots, elements, sequences and items apart while walking, since all four share this
    // one class.
    NodeType GetNodeType() const;
    // The VR is returned as a text that is empty for a data set or an item, so a caller can
    // compare strings without first checking the node's kind.
    const char* GetVR() const;

    // Typed getters: value number `index` converted to the type (binary or text values alike);
    // 0 when absent or unparsable. Decimal texts are cut toward zero for the integer getters.
    unsigned short GetUSValue(unsigned index = 0) const;
    // A 0 here cannot be told apart from a missing or unparsable value; check the node with
    // FindNode first when 0 is a legal value.
    unsigned int GetULValue(unsigned index = 0) const;
    // The text is parsed and then cut toward zero, so "-2.7" gives -2 and "3.9" gives 3.
    int GetDSIntValue(unsigned index = 0) const;
    // The index picks one value of a backslash-separated list: in "0.5\0.7", index 1 gives 0.7,
    // and an index past the end gives 0.
    double GetDSDoubleValue(unsigned index = 0) const;

    // Copies the value: texts NUL-terminated (valueLength + 1 bytes at most, trailing padding
    // removed), multiple values joined by backslashes; other values as stored, little-endian
    // (valueLength bytes at most). Returns the number of bytes written (0 on failure).
    int GetValue(void* dest) const;
    // The same, never writing more than destSize bytes (texts are cut and still NUL-terminated).
    int GetValue(void* dest, unsigned destSize) const;

    // Native pixel data: copies frame `frame` (bytes = frame size; frame f starts at f * bytes),
    // never more than `bytes` nor more than the value holds. Returns the number of bytes copied.
    int GetPixelData(int frame, unsigned bytes, void* dest) const;
    // Non-zero when this Pixel Data node is encapsulated (compressed).
    int IsEncodedPixelData() const;
    // Encapsulated data: *offset = absolute file offset of the frame's first compressed byte,
    // *length = bytes of compressed data that follow contiguously (the frame's first fragment).
    // Returns the offset (non-zero) on success, 0 when the frame has no data.
    int GetEncodedPixelInfo(int frame, unsigned* length, unsigned* offset) const;
    // Number of frames found in the encapsulated data, and the fragments of one frame (absolute
    // file offsets): copies at most `capacity` and returns how many the frame has (0 on failure).
    int GetEncodedFrameCount() const;
    // The result can exceed capacity. Then only the first capacity fragments were copied, and a
    // second call with an array of the returned size gets them all. Compare the result with
    // capacity.
    int GetEncodedFrameFragments(int frame, DCT_Fragment* dest, int capacity) const;

    // Replaces the value (copied): texts without terminator, 16-bit values as 2 bytes each.
    // Returns non-zero on success.
    int SetValue(void* data, unsigned length);
    // Adds the attribute with that value to this data set or item, or replaces its value when it
    // is there already. Returns the node, or null on failure.
    DCT_Node* InsertNode(ElementIdType id, void* data, unsigned length);
    // For tags without an identifier. Like the identifier form, it replaces the value when the
    // attribute is already present, so it never duplicates a tag.
    DCT_Node* InsertNode(unsigned short group, unsigned short element, void* data, unsigned length);

    // Writes the data set of this root as a DICOM Part 10 file (options above); non-zero on
    // success, 0 for a root opened with dcOpenHeader.
    int SaveDataSetAs(const char* path, int option);
    // Writes a text listing of the data set to textPath; non-zero on success.
    int Dump(const char* textPath) const;

    // Public so the library's own code can name it. The node's contents live behind it, so no
    // toolkit type appears in this header.
    struct Impl;

private:
    // Gives Impl access to the private constructor, which is how the library makes every node
    // other than a caller-built root.
    friend struct Impl;
    // Explicit, so an Impl pointer never turns into a node unnoticed.
    explicit DCT_Node(Impl* impl);
    // Every getter and setter above works through this pointer.
    Impl* impl_;
};

// Plain functions, callable from C as well.
extern "C" {
// Non-zero for a Part 10 file: a 128-byte preamble, then "DICM".
int dcIsDicomFile(const char* path);
// Parses the file (Part 10 or a bare data set) with flags 16, 64 or 512, each possibly with
// dcOpenPartTen; root, or null on failure.
DCT_Node* dcOpenDataSetFile(const char* path, unsigned flags);
// Frees a tree returned by dcOpenDataSetFile (or a root built by the caller); null is ignored.
void dcCloseDataSet(DCT_Node* root);
// Identifier of a dictionary attribute, -1 when it is not in the table.
int dcFindElementIdType(unsigned short group, unsigned short element);
// Tag of an identifier; non-zero when the identifier is in the table.
int dcGetElementTag(int id, unsigned short* group, unsigned short* element);
}
